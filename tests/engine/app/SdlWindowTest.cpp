// The window backend on a real SDL window (offscreen: the test main sets
// SDL_VIDEODRIVER). Events are pushed into SDL's queue as the OS would send them.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/SdlWindow.h"
#include "engine/input/Input.h"
#include "support/RequireGl.h"

using namespace engine;

namespace {

// This builder and the four after it value-initialise the whole SDL_Event, so a field they do not
// set reads as zero. A key event made here thus has no window id and no scancode; what tells one
// key from another is keysym.sym.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL carries the press both in the type and in this field, so the two are kept in agreement;
    // a handler may read either one.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Positions are window coordinates as SDL gives them, with y growing downwards. Passing
// SDL_TOUCH_MOUSEID as which marks the event as one SDL made up from a touch; the default 0 stands
// for a real mouse.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y downwards, so the
// tests multiply by the drawable size to get the expected pixels. The touch device id tells a real
// screen from SDL_MOUSE_TOUCHID, the id on touches made up from the mouse.
SDL_Event finger(Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The window id matters here: a focus event carrying another id must be ignored, which the pause
// test checks with windowId + 1.
SDL_Event windowEvent(Uint32 windowId, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    return e;
}

SDL_Event appEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// An open 540x960 window with its start-up events drained.
class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Mesa's EGL leaks a few KB each time SDL unloads it, and by exit the
        // library is gone, so no leak suppression can name it. Holding SDL's
        // video and GL library for the whole test process keeps the leak
        // checker on our own code.
        static const bool held =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)held;
    }

    // Opens a fresh window for each test. The closing poll swallows whatever SDL queued while the
    // window was being created, such as focus events, so they cannot show up in the first frame a
    // test looks at.
    void SetUp() override {
        std::string error;
        WindowOptions o;
        o.width = 540;
        o.height = 960;
        window = SdlWindow::open(o, &error);
        if (!window) LR_NO_GL("cannot open a window here: " << error);
        // SdlWindow is not asked for its id; it is found through the GL context instead. That
        // works because open() leaves its context current on this thread. SDL uses 0 for failure,
        // hence the check below.
        windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        ASSERT_NE(windowId, 0u);
        poll();
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so anything but 1 fails. SDL copies the event, so the local parameter may
    // go out of scope. The ASSERT leaves push() alone, not the calling test.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // One frame's input: the given events, then a poll.
    WindowEvents frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) push(e);
        return poll();
    }

    WindowEvents poll() {
        // The input frame has to start before events are delivered, so that the down and up edges
        // a test reads after poll() belong to the events of this frame and not to an earlier one.
        input.beginFrame();
        return window->poll(input);
    }

    std::unique_ptr<SdlWindow> window;
    Uint32 windowId = 0;
    Input input;
};

TEST_F(SdlWindowTest, ClearsTheWholeDrawableAndReadsRowsTopDown) {
    const int dw = window->drawableWidth(), dh = window->drawableHeight();
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    auto pixel = [&](const std::vector<uint8_t>& px, int x, int y) {
        // Four bytes a pixel, rows packed with no padding. With dw 540, pixel (3, 10) starts at
        // (10 * 540 + 3) * 4 = 21612. The row width is the dw captured above, so the result holds
        // only once w has been checked against dw.
        const size_t i = (static_cast<size_t>(y) * dw + x) * 4;
        return std::vector<int>{px[i], px[i + 1], px[i + 2], px[i + 3]};
    };
    // Allows a difference of 1 per channel, since drivers may round a float colour to 8 bits
    // either way.
    auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(got[c] - want[c]) > 1) return false;
        return true;
    };
    // The blueish value is the clear colour below times 255: 0.2 gives 51, 0.4 gives 102 and 0.6
    // gives 153. Alpha is expected to be opaque although beginFrame takes no alpha.
    const std::vector<int> blueish{51, 102, 153, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};

    window->beginFrame(0.2f, 0.4f, 0.6f);
    int w = 0, h = 0;
    std::vector<uint8_t> px = window->readPixels(&w, &h);
    ASSERT_EQ(w, dw);
    ASSERT_EQ(h, dh);
    // Guards the unchecked indexing in pixel(): with a shorter buffer the loop below would read
    // past its end.
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h * 4);
    // Samples a grid across the drawable instead of each pixel, which still finds a clear that
    // covers just a part of it. ASSERT stops at the first mismatch, so a bad clear does not print
    // thousands of failures.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5)
            ASSERT_TRUE(near(pixel(px, x, y), blueish)) << "at " << x << "," << y;

    // Paint the top ten rows (GL counts rows from the bottom): they come first.
    glEnable(GL_SCISSOR_TEST);
    // For a height of 960 the box covers GL rows 950 to 959, which readPixels must return as rows
    // 0 to 9. The checks below look at rows 9 and 10, on either side of the edge, so being off by
    // one row shows up.
    glScissor(0, h - 10, w, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    px = window->readPixels(&w, &h);
    EXPECT_TRUE(near(pixel(px, 3, 0), red));
    EXPECT_TRUE(near(pixel(px, 3, 9), red));
    EXPECT_TRUE(near(pixel(px, 3, 10), blueish));
    EXPECT_TRUE(near(pixel(px, 3, h - 1), blueish));

    // The next frame's clear is not held back by what the drawing left set.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    // The scissor box and a green-only colour mask are both still set at this call. If the scissor
    // stayed on, the centre and bottom pixels would keep their old colour; if the mask stayed, a
    // red pixel would turn into 255, 255, 0 instead of green.
    window->beginFrame(0, 1, 0);
    px = window->readPixels(&w, &h);
    EXPECT_TRUE(near(pixel(px, 0, 0), green));
    EXPECT_TRUE(near(pixel(px, w / 2, h / 2), green));
    EXPECT_TRUE(near(pixel(px, w - 1, h - 1), green));
    window->present();
}

TEST_F(SdlWindowTest, KeysGoDownAndUpAndRepeatsAreNotPresses) {
    // Caps Lock has no entry in the game's key set, so it is there to show that an unmapped key
    // passes through without disturbing the others.
    frame({keyEvent(SDL_KEYDOWN, SDLK_LEFT), keyEvent(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE, 1),
           keyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK)});
    EXPECT_TRUE(input.getKeyDown(Key::Left));
    EXPECT_TRUE(input.getKey(Key::Left));
    EXPECT_FALSE(input.getKey(Key::Right));  // a repeat with no press before it

    // A repeat of a key that is already held keeps it held but must not give a second down edge,
    // or holding a key would count as pressing it again and again.
    frame({keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1)});
    EXPECT_TRUE(input.getKey(Key::Left));
    EXPECT_FALSE(input.getKeyDown(Key::Left));

    frame({keyEvent(SDL_KEYUP, SDLK_LEFT)});
    EXPECT_TRUE(input.getKeyUp(Key::Left));
    EXPECT_FALSE(input.getKey(Key::Left));
}

TEST_F(SdlWindowTest, F11AndAltReturnToggleFullscreenWithoutReachingTheGame) {
    ASSERT_FALSE(window->fullscreen());
    frame({keyEvent(SDL_KEYDOWN, SDLK_F11)});
    EXPECT_TRUE(window->fullscreen());
    // The toggle is consumed by the window: the press that switched the mode leaves no key-down
    // for the game to react to.
    EXPECT_FALSE(input.anyKeyDown());

    // The release comes first, so the F11 press that follows is told apart by its repeat flag
    // alone, not by the key still being down.
    frame({keyEvent(SDL_KEYUP, SDLK_F11), keyEvent(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 1)});
    EXPECT_TRUE(window->fullscreen()) << "a held F11 must not flicker";

    // Return is a game key, so here the modifier decides: with Alt it toggles back to windowed and
    // is withheld, and in the next frame without Alt it arrives as an ordinary press.
    frame({keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)});
    EXPECT_FALSE(window->fullscreen());
    EXPECT_FALSE(input.getKey(Key::Return));

    frame({keyEvent(SDL_KEYUP, SDLK_RETURN), keyEvent(SDL_KEYDOWN, SDLK_RETURN)});
    EXPECT_FALSE(window->fullscreen());
    EXPECT_TRUE(input.getKeyDown(Key::Return));
}

TEST_F(SdlWindowTest, LeftMouseIsThePointerInPixelsWithYUp) {
    // The expected values below assume one pixel per window point. On a drawable of another size
    // the positions would be scaled as well as flipped, so this is checked first.
    ASSERT_EQ(window->drawableWidth(), 540);
    ASSERT_EQ(window->drawableHeight(), 960);
    EXPECT_EQ(input.screenSize(), Vec2(540, 960));

    frame({mouseMotion(10, 20)});
    // Input counts y from the bottom, so the value is the drawable height minus SDL's y: 960 - 20
    // = 940. Moving the mouse with no button down moves the pointer without holding it.
    EXPECT_EQ(input.pointerPosition(), Vec2(10, 940));
    EXPECT_FALSE(input.pointerHeld());

    frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200)});
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_TRUE(input.getKeyDown(Key::MouseLeft));
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 760));

    frame({mouseMotion(150, 300)});
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Vec2(150, 660));

    // The release carries a position of its own, which moves the pointer in the same frame: (160,
    // 310) becomes (160, 650), not the (150, 660) of the last motion.
    frame({mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 160, 310)});
    EXPECT_TRUE(input.pointerWentUp());
    EXPECT_TRUE(input.getKeyUp(Key::MouseLeft));
    EXPECT_EQ(input.pointerPosition(), Vec2(160, 650));

    // The other buttons are keys only.
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5),
           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5)});
    EXPECT_TRUE(input.getKeyDown(Key::MouseRight));
    EXPECT_TRUE(input.getKeyDown(Key::MouseMiddle));
    EXPECT_FALSE(input.pointerWentDown());
    // Only the right button is let go, so the middle one has to stay held: buttons are tracked
    // separately.
    frame({mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5)});
    EXPECT_TRUE(input.getKeyUp(Key::MouseRight));
    EXPECT_TRUE(input.getKey(Key::MouseMiddle));
}

TEST_F(SdlWindowTest, OneTouchIsOnePressAndOnlyTheFirstFingerCounts) {
    const SDL_TouchID screen = 7;
    // SDL sends its made-up mouse press first, at its own idea of the spot.
    frame({mouseMotion(1, 1, SDL_TOUCH_MOUSEID),
           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
           finger(SDL_FINGERDOWN, screen, 1, 0.25f, 0.75f)});
    // The press comes from the finger event, since both mouse events carry SDL_TOUCH_MOUSEID and
    // are dropped. That is why MouseLeft stays up and the position is the finger's: 0.25 * 540 =
    // 135 and (1 - 0.75) * 960 = 240.
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_FALSE(input.getKey(Key::MouseLeft));
    EXPECT_EQ(input.pointerPosition(), Vec2(135, 240));

    // A second finger neither moves nor releases the pointer; nor does the
    // made-up mouse release. It is an extra touch, lifted within the frame.
    frame({finger(SDL_FINGERDOWN, screen, 2, 0.9f, 0.1f),
           finger(SDL_FINGERMOTION, screen, 2, 0.8f, 0.1f),
           mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
           finger(SDL_FINGERUP, screen, 2, 0.8f, 0.1f)});
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerWentUp());
    EXPECT_EQ(input.pointerPosition(), Vec2(135, 240));
    // Fingers after the first are listed in touches(), and the pointer's own finger is not among
    // them. A touch that begins and ends within one frame must still be listed once with both
    // edges set, or a quick tap would be lost.
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_TRUE(input.touches()[0].down && input.touches()[0].up && !input.touches()[0].held);
    // The last position wins: 0.8 * 540 = 432 and (1 - 0.1) * 960 = 864.
    EXPECT_EQ(input.touches()[0].position, Vec2(432, 864));

    // A second finger held stays a touch while the first moves the pointer.
    frame({finger(SDL_FINGERDOWN, screen, 3, 0.9f, 0.5f)});
    frame({finger(SDL_FINGERMOTION, screen, 3, 0.9f, 0.25f)});
    // Still one entry: the finger lifted in the earlier frame has left the list and the new one
    // has taken its place. Its down edge lasted for the frame before, so now it is just held.
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_TRUE(input.touches()[0].held && !input.touches()[0].down);
    EXPECT_EQ(input.touches()[0].position, Vec2(486, 720));
    frame({finger(SDL_FINGERUP, screen, 3, 0.9f, 0.25f)});
    EXPECT_TRUE(input.touches()[0].up);
    // Lifting an extra finger must leave the first finger's press alone.
    EXPECT_TRUE(input.pointerHeld());

    frame({finger(SDL_FINGERMOTION, screen, 1, 0.5f, 0.5f)});
    EXPECT_EQ(input.pointerPosition(), Vec2(270, 480));

    frame({finger(SDL_FINGERUP, screen, 1, 0.5f, 0.25f)});
    EXPECT_TRUE(input.pointerWentUp());
    EXPECT_EQ(input.pointerPosition(), Vec2(270, 720));

    // Neither made-up mouse motion nor finger events SDL makes up from the
    // mouse touch the pointer.
    frame({mouseMotion(1, 1, SDL_TOUCH_MOUSEID),
           finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)});
    EXPECT_FALSE(input.pointerWentDown());
    // The position is still the one from the first finger's release, so neither event reached the
    // pointer.
    EXPECT_EQ(input.pointerPosition(), Vec2(270, 720));
}

// Runs one window through a list of steps that depend on each other: each row starts from the
// paused or running state the row before left, so rows cannot be reordered or removed on their
// own. Focus loss, minimising and going to the background all lead into the same paused state,
// which is why a second cause reports nothing new.
TEST_F(SdlWindowTest, PauseAndResumeAreReportedOncePerTransition) {
    const SDL_Event lost = windowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
    const SDL_Event gained = windowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    const SDL_Event minimised = windowEvent(windowId, SDL_WINDOWEVENT_MINIMIZED);
    const SDL_Event restored = windowEvent(windowId, SDL_WINDOWEVENT_RESTORED);
    const SDL_Event background = appEvent(SDL_APP_WILLENTERBACKGROUND);
    const SDL_Event foreground = appEvent(SDL_APP_DIDENTERFOREGROUND);
    // Going out and back while running sets both flags, to be read as a pause followed by a
    // resume. The mirror case, back and out while already paused, sets neither: both flags there
    // would make the caller end up running while the window is away.
    struct Step {
        std::vector<SDL_Event> events;
        bool paused, resumed;
        const char* what;
    };
    const std::vector<Step> steps = {
        {{lost}, true, false, "focus lost"},
        {{lost, minimised, background}, false, false, "already paused"},
        {{gained}, false, true, "focus gained"},
        {{restored, foreground}, false, false, "already running"},
        {{windowEvent(windowId + 1, SDL_WINDOWEVENT_FOCUS_LOST)}, false, false, "another window"},
        {{minimised}, true, false, "minimised"},
        {{restored}, false, true, "restored"},
        {{background}, true, false, "to the background"},
        {{foreground}, false, true, "to the foreground"},
        {{lost, gained}, true, true, "out and back within a frame"},
        {{lost}, true, false, "focus lost again"},
        {{gained, lost}, false, false, "back and out within a frame"},
        {{gained}, false, true, "focus gained again"},
    };
    for (const Step& s : steps) {
        // The step's events are all queued before the single poll, so they fall within one frame.
        // frame() takes an initializer list and cannot be handed the vector.
        for (const SDL_Event& e : s.events) push(e);
        const WindowEvents ev = poll();
        EXPECT_EQ(ev.paused, s.paused) << s.what;
        EXPECT_EQ(ev.resumed, s.resumed) << s.what;
        EXPECT_FALSE(ev.quit) << s.what;
    }
}

TEST_F(SdlWindowTest, SimulatedFocusChangesArriveAsRealOnesAtTheNextPoll) {
    // The argument true stands for losing focus and false for getting it back. Nothing is returned
    // here; the change shows in the next poll() and obeys the same once-per-transition rule as
    // real events.
    window->simulateFocus(true);
    WindowEvents ev = poll();
    EXPECT_TRUE(ev.paused);
    EXPECT_FALSE(ev.resumed);
    window->simulateFocus(true);
    EXPECT_FALSE(poll().paused) << "already paused";
    window->simulateFocus(false);
    ev = poll();
    EXPECT_FALSE(ev.paused);
    EXPECT_TRUE(ev.resumed);
}

TEST_F(SdlWindowTest, GoingToTheBackgroundReleasesHeldKeysAndThePointer) {
    frame({keyEvent(SDL_KEYDOWN, SDLK_LEFT), keyEvent(SDL_KEYDOWN, SDLK_SPACE),
           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100)});
    ASSERT_TRUE(input.getKey(Key::Left));
    ASSERT_TRUE(input.pointerHeld());

    // No key-up will arrive while the window is away, so the poll that reports the pause also has
    // to release what was held. The up edges are visible in that same frame.
    EXPECT_TRUE(frame({windowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST)}).paused);
    EXPECT_TRUE(input.getKeyUp(Key::Left));
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_TRUE(input.getKeyUp(Key::MouseLeft));
    EXPECT_TRUE(input.pointerWentUp());

    // The mouse release that comes late does not end a press made after it.
    frame({windowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED),
           finger(SDL_FINGERDOWN, 3, 1, 0.5f, 0.5f),
           mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100)});
    // The focus loss already ended the mouse press, and the press now running belongs to the
    // finger. The stale button release comes after it in the queue and must not be taken for the
    // finger's.
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_TRUE(input.pointerHeld());
}

TEST_F(SdlWindowTest, ReportsQuitAndResize) {
    struct Case {
        SDL_Event event;
        bool quit, resized;
        const char* what;
    };
    const Case cases[] = {
        {appEvent(SDL_QUIT), true, false, "SDL_QUIT"},
        {windowEvent(windowId, SDL_WINDOWEVENT_CLOSE), true, false, "window closed"},
        {appEvent(SDL_APP_TERMINATING), true, false, "the OS ends the app"},
        {windowEvent(windowId, SDL_WINDOWEVENT_SIZE_CHANGED), false, true, "size changed"},
        {windowEvent(windowId, SDL_WINDOWEVENT_MOVED), false, false, "moved"},
    };
    // Each case has a poll to itself, and cases expecting quit to be false follow ones that set
    // it. The flags therefore describe one poll and are not kept until the next.
    for (const Case& c : cases) {
        const WindowEvents ev = frame({c.event});
        EXPECT_EQ(ev.quit, c.quit) << c.what;
        EXPECT_EQ(ev.resized, c.resized) << c.what;
    }
}

TEST(SdlWindowOpen, GivesAnOpenGlEsContextWhenAskedAndClearsIt) {
    // This test does not use the fixture and may run alone or first, so it takes the same hold on
    // SDL as SetUpTestSuite does. Being static, it is taken once and never released here.
    static const bool held =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    o.gles = true;
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(o, &error);
    if (!window) LR_NO_GL("cannot open a window here: " << error);
    EXPECT_FALSE(epoxy_is_desktop_gl());
    // epoxy packs the version as ten times the major plus the minor number, so 30 means OpenGL ES
    // 3.0 or later.
    EXPECT_GE(epoxy_gl_version(), 30);
    window->beginFrame(1, 0, 0);
    int w = 0, h = 0;
    const std::vector<uint8_t> px = window->readPixels(&w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    // GL keeps an error flag until it is read, so this also catches an error raised earlier, while
    // opening, clearing or reading back.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SdlWindowOpen, RefusesABadSize) {
    // One pair has a zero width and the other a negative height, each beside a valid side, so both
    // sides and both kinds of bad value are covered.
    for (auto [w, h] : {std::pair{0, 960}, std::pair{540, -1}}) {
        WindowOptions o;
        o.width = w;
        o.height = h;
        std::string error;
        EXPECT_EQ(SdlWindow::open(o, &error), nullptr);
        EXPECT_NE(error.find("must be positive"), std::string::npos) << error;
        // The message must name the size that was asked for, here "0x960" and "540x-1".
        EXPECT_NE(error.find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos)
            << error;
    }
}

// Letters, digits and function keys are sampled at the ends of their ranges, where a mapping by
// offset goes wrong first. Several SDL keys may share one game key: the Android back key acts as
// Escape and keypad Enter as Return. Keys the game does not know must give Key::None.
TEST(SdlKeyMapping, MapsTheKeysTheGameUses) {
    const std::pair<SDL_Keycode, Key> table[] = {
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape},
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_TAB, Key::Tab},
        {SDLK_LSHIFT, Key::LeftShift},
        {SDLK_RSHIFT, Key::RightShift},
        {SDLK_LCTRL, Key::LeftCtrl},
        {SDLK_RCTRL, Key::RightCtrl},
        {SDLK_a, Key::A},
        {SDLK_m, Key::M},
        {SDLK_z, Key::Z},
        {SDLK_0, Key::Num0},
        {SDLK_5, Key::Num5},
        {SDLK_9, Key::Num9},
        {SDLK_F1, Key::F1},
        {SDLK_F10, Key::F10},
        {SDLK_F12, Key::F12},
        {SDLK_F13, Key::None},
        {SDLK_CAPSLOCK, Key::None},
        {SDLK_LALT, Key::None},
        {SDLK_KP_0, Key::None},
        {SDLK_BACKQUOTE, Key::None},
        {SDLK_UNKNOWN, Key::None},
    };
    for (const auto& [sdl, key] : table)
        EXPECT_EQ(keyFromSdlKeycode(sdl), key)
            << SDL_GetKeyName(sdl) << " gave " << keyName(keyFromSdlKeycode(sdl));
}

// A point is scaled by drawable size over window size, then flipped. In the high DPI row, x is 100
// * 1080 / 540 = 200 and y is 1920 - 200 * 1920 / 960 = 1520. A window size of 0 must not be
// divided by; the point is then taken as pixels already, giving (10, 960 - 10).
TEST(SdlPointerMapping, WindowPointsBecomeDrawablePixelsWithYUp) {
    struct Case {
        float x, y;
        int ww, wh, dw, dh;
        Vec2 want;
    };
    const Case cases[] = {
        {0, 0, 540, 960, 540, 960, {0, 960}},      // top left
        {540, 960, 540, 960, 540, 960, {540, 0}},  // bottom right
        {100, 200, 540, 960, 540, 960, {100, 760}},
        {100, 200, 540, 960, 1080, 1920, {200, 1520}},  // high DPI: twice the pixels
        {10, 10, 0, 0, 540, 960, {10, 950}},            // a window with no size yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowPointToPixels(c.x, c.y, c.ww, c.wh, c.dw, c.dh), c.want)
            << c.x << "," << c.y << " in " << c.ww << "x" << c.wh << " -> " << c.dw << "x" << c.dh;
}

// Time is passed in, so no real sleeping happens. The pacer keeps a due time that moves by whole
// periods: after a start at 10.000 the second frame is due at 10.01667, so at 10.005 it waits
// 11.667 ms. The third is due at 10.03333 however late the sleep ended. At 10.100 the due time has
// passed, so the schedule restarts from there and the next frame is due at 10.11667.
TEST(FramePacer, SleepsOutFastFramesAndRestartsAfterSlowOnes) {
    const double period = 1.0 / 60;
    struct Step {
        double now;
        int fps;
        double wait;
        const char* what;
    };
    const Step steps[] = {
        {10.000, 60, 0, "first frame"},
        {10.005, 60, period - 0.005, "fast frame waits the rest of its period"},
        // Woke 1 ms late, then worked 4 ms: the cadence holds.
        {10.000 + period + 0.005, 60, period - 0.005, "oversleep is absorbed"},
        {10.100, 60, 0, "a slow frame does not wait"},
        {10.102, 60, period - 0.002, "and is not caught up"},
        {10.103, 0, 0, "no target"},
        {10.104, 60, 0, "a new target starts afresh"},
        {10.105, 30, 1.0 / 30 - 0.001, "the period follows the target"},
    };
    // One pacer serves the whole list, as each step relies on the schedule left by the one before.
    FramePacer pacer;
    for (const Step& s : steps)
        EXPECT_NEAR(pacer.waitSeconds(s.now, s.fps), s.wait, 1e-9) << s.what;
}

// A returned rate of 0 means no sleeping. A target of 0 asks for the display's own rate and -1 for
// no pacing at all. With vsync on, sleeping is needed just for targets below the display's rate;
// at or above it, the buffer swap already sets the pace.
TEST(FramePacer, SleepRateFollowsTheTargetAndWhatVsyncAlreadyHolds) {
    struct Case {
        int target;
        bool vsync;
        int displayHz;
        int rate;
        const char* what;
    };
    const Case cases[] = {
        {0, true, 60, 0, "the display's rate: vsync holds it"},
        {0, false, 75, 75, "no vsync: the display's rate by sleeping"},
        {0, false, 0, 0, "a display that gives no rate (offscreen, Xvfb): unpaced"},
        {30, true, 60, 30, "below the display: sleep out to 30"},
        {60, true, 60, 0, "at the display's rate vsync is enough"},
        {120, true, 60, 0, "above it the display wins"},
        {30, false, 0, 30, "no vsync: the target itself"},
        {-1, true, 60, 0, "unpaced"},
        {-1, false, 60, 0, "unpaced without vsync"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramePacer::sleepRate(c.target, c.vsync, c.displayHz), c.rate) << c.what;
}

// Sets the display variables for one case and puts them back afterwards.
class DisplayEnv {
public:
    DisplayEnv() {
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv or unsetenv changes the variable.
        for (size_t i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
    }
    ~DisplayEnv() {
        // A variable that was not set before is removed again, not left as an empty string.
        for (size_t i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The index of a name here is also its index in saved_, so the two arrays must stay the same
    // length, as must the loops that run to 3.
    static constexpr const char* kNames[3] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

private:
    // An empty optional means the variable was unset, which differs from one that was set to an
    // empty string.
    std::optional<std::string> saved_[3];
};

TEST(NoDisplayReason, NeedsADisplayOrAVideoDriverChosenOnPurpose) {
    struct Case {
        const char *display, *wayland, *driver;
        bool canTry;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},    {"", "", "", false},  // empty counts as unset
        {":0", nullptr, nullptr, true},        {nullptr, "wayland-0", nullptr, true},
        {nullptr, nullptr, "offscreen", true}, {"", nullptr, "x11", true},
    };
    // Must come before the first set() below, since it records the environment when constructed.
    // Its destructor then restores it however the test ends, so later tests can still open a
    // window.
    DisplayEnv restore;
    for (const Case& c : cases) {
        DisplayEnv::set("DISPLAY", c.display);
        DisplayEnv::set("WAYLAND_DISPLAY", c.wayland);
        DisplayEnv::set("SDL_VIDEODRIVER", c.driver);
        const std::string why = noDisplayReason();
        // Building a string from a null pointer is undefined, so unset variables are spelled out
        // in words for the failure message.
        auto show = [](const char* v) {
            return v ? '"' + std::string(v) + '"' : std::string("unset");
        };
        const std::string where = "DISPLAY " + show(c.display) + ", WAYLAND_DISPLAY " +
                                  show(c.wayland) + ", SDL_VIDEODRIVER " + show(c.driver);
        // An empty reason means that opening a window is worth trying. Otherwise the text must
        // name the missing variable and also the offscreen driver as a way to run without a
        // display.
        if (c.canTry) {
            EXPECT_EQ(why, "") << where;
        } else {
            EXPECT_NE(why.find("DISPLAY"), std::string::npos) << where << ": " << why;
            EXPECT_NE(why.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << why;
        }
    }
}

}  // namespace

// The size is the largest whole multiple of 9 x 16 that fits both ways. For the 1920 x 1048 area,
// 1048 / 16 gives 65 steps, so 585 x 1040. The space left over is halved, rounding down, and added
// to the area's own origin: x is (1920 - 585) / 2 = 667 and y is 32 + 8 / 2 = 36.
TEST(WindowPlace, TheLargestPortraitWindowThatFitsIsCentredInTheArea) {
    const struct {
        WindowRect area, want;
    } cases[] = {
        {{0, 0, 1366, 768}, {467, 0, 432, 768}},         // a laptop: the height decides
        {{0, 0, 2560, 1440}, {875, 0, 810, 1440}},       // a large screen
        {{0, 32, 1920, 1048}, {667, 36, 585, 1040}},     // a panel on top: whole 9 x 16 steps
        {{1920, 0, 1080, 1920}, {1920, 0, 1080, 1920}},  // a second screen held upright
        {{0, 0, 400, 1200}, {2, 248, 396, 704}},         // narrow: the width decides
        {{0, 0, 8, 8}, {0, 0, 8, 8}},                    // smaller than one step: the whole area
    };
    for (const auto& c : cases)
        EXPECT_EQ(largestPortraitIn(c.area), c.want) << c.area.width << "x" << c.area.height;
}

// A remembered rectangle is kept as it is, whatever its shape, if it lies wholly inside one area.
// If not, the result is the largest portrait window of the first area, even when another area is
// larger. The one at x 1000 is too tall for the first area and starts left of the second.
TEST(WindowPlace, ARememberedPlaceIsUsedOnlyWhileItFitsAUsableArea) {
    const std::vector<WindowRect> areas{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    const struct {
        std::optional<WindowRect> remembered;
        WindowRect want;
    } cases[] = {
        {std::nullopt, {467, 0, 432, 768}},
        {WindowRect{100, 50, 300, 500}, {100, 50, 300, 500}},
        {WindowRect{1500, 10, 800, 1000}, {1500, 10, 800, 1000}},  // on the second screen
        {WindowRect{1000, 0, 540, 960}, {467, 0, 432, 768}},       // taller than either
        {WindowRect{-50, 0, 300, 500}, {467, 0, 432, 768}},        // off the left edge
    };
    for (const auto& c : cases) EXPECT_EQ(firstWindowRect(areas, c.remembered), c.want);
    // With no area to fit into, a fixed 540 x 960 at the origin is used.
    EXPECT_EQ(firstWindowRect({}, std::nullopt), (WindowRect{0, 0, 540, 960})) << "no display";
}

TEST(WindowPlace, TheRememberedLineReadsBackAndBadLinesSayWhy) {
    // The negative x is deliberate input: a screen may lie left of or above the main one, so
    // positions can be below zero while sizes cannot.
    const WindowRect r{-20, 35, 432, 768};
    std::string why;
    EXPECT_EQ(parseWindowRect(formatWindowRect(r), &why), r);
    for (const char* bad :
         {"", "1 2 3", "1 2 3 4 5", "a b c d", "0 0 0 100", "0 0 100 -4", "0 0 20000 100"}) {
        // Cleared for each line, so that a reason left by the line before cannot pass for this
        // one's.
        why.clear();
        EXPECT_EQ(parseWindowRect(bad, &why), std::nullopt) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}
