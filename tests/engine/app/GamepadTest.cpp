// A game controller reaches the game as the arrow keys, Escape, Fire1 and the
// movement axes, through SDL's virtual controller on an offscreen window.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "engine/app/SdlWindow.h"
#include "engine/input/Input.h"
#include "support/RequireGl.h"

using namespace engine;

namespace {

class Gamepad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held for the whole process, as the window tests do: Mesa's EGL leaks
        // a little each time SDL unloads it.
        static const bool held =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)held;
        // SDL holds controller events back while no window has the focus, and
        // an offscreen window never has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }

    void SetUp() override {
        std::string error;
        window = SdlWindow::open(WindowOptions{}, &error);
        if (!window) LR_NO_GL("cannot open a window here: " << error);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        poll();  // the window opens the controller on its device-added event
    }

    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        if (window) poll();
        window.reset();
    }

    void poll() {
        input.beginFrame();
        window->poll(input);
    }
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0), 0) << SDL_GetError();
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, a, v), 0) << SDL_GetError();
    }

    std::unique_ptr<SdlWindow> window;
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
    Input input;
};

}  // namespace

TEST_F(Gamepad, DpadAndStartAreArrowKeysAndEscape) {
    const std::pair<SDL_GameControllerButton, Key> cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
        {SDL_CONTROLLER_BUTTON_START, Key::Escape},
    };
    for (const auto& [b, key] : cases) {
        button(b, true);
        poll();
        EXPECT_TRUE(input.getKeyDown(key)) << keyName(key);
        EXPECT_TRUE(input.anyKeyDown()) << keyName(key);
        poll();
        EXPECT_TRUE(input.getKey(key)) << keyName(key);
        EXPECT_FALSE(input.getKeyDown(key)) << "held is not a new press: " << keyName(key);
        button(b, false);
        poll();
        EXPECT_TRUE(input.getKeyUp(key)) << keyName(key);
    }
    // Other buttons are not keys of the game.
    button(SDL_CONTROLLER_BUTTON_A, true);
    poll();
    EXPECT_FALSE(input.anyKeyDown());
}

TEST_F(Gamepad, LeftStickPressesPastHalfWayAndReleasesNearTheCentre) {
    struct Step {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Key held;  // the arrow held after this step (None: no arrow)
    };
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -20000, Key::Left},
        {SDL_CONTROLLER_AXIS_LEFTX, -12000, Key::Left},  // between the marks: still held
        {SDL_CONTROLLER_AXIS_LEFTX, -2000, Key::None},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, Key::Right},
        {SDL_CONTROLLER_AXIS_LEFTX, -30000, Key::Left},  // straight across
        {SDL_CONTROLLER_AXIS_LEFTX, 0, Key::None},
        {SDL_CONTROLLER_AXIS_LEFTY, -25000, Key::Up},  // stick pushed away: up
        {SDL_CONTROLLER_AXIS_LEFTY, 0, Key::None},
        {SDL_CONTROLLER_AXIS_LEFTY, 25000, Key::Down},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, Key::None},
    };
    for (const Step& s : steps) {
        axis(s.axis, s.value);
        poll();
        for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down})
            EXPECT_EQ(input.getKey(k), k == s.held) << keyName(k) << " at " << s.value;
    }
}

TEST_F(Gamepad, SouthButtonAndRightTriggerFireAndTheLeftStickMoves) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    poll();
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_FALSE(input.anyKeyDown()) << "the runner's any-key checks ignore it";
    button(SDL_CONTROLLER_BUTTON_A, false);
    poll();
    EXPECT_TRUE(input.getButtonUp("Fire1"));

    // The virtual pad's trigger spans the whole axis; SDL maps it to 0 ..
    // 32767 (rest at -32768 is 0, 0 is half way).
    const std::pair<Sint16, bool> trigger[] = {
        {-32768, false}, {-12000, false}, {8000, true}, {-10000, true}, {-28000, false}};
    for (const auto& [value, held] : trigger) {
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, value);
        poll();
        EXPECT_EQ(input.getButton("Fire1"), held) << "trigger at " << value;
    }

    axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
    poll();
    EXPECT_NEAR(input.axis("Horizontal"), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 1);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -3000);  // drift of a resting stick
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    poll();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0);
}
