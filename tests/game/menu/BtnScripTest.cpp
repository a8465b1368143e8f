// The 3D button through the engine's object pointer: a ray from the main
// view camera through the pointer, covered by widgets that take the pointer.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/ObjectPointer.h"
#include "engine/render/ViewCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/menu/BtnScrip.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/game/menu/MenuRig.h"

using namespace menurig;

namespace {

// A camera at the origin looking down +z, a 1 x 1 x 1 button 5 ahead, the
// pointer at the screen's centre (540 x 960).
struct ButtonRig {
    // The button's box reaches from z 4.5 to 5.5 straight ahead of the camera, so a ray through
    // the screen's centre hits it. The closing frame lets the components start before the first
    // press.
    ButtonRig() {
        engine::Object& cam = rig.world->createObject("Cam");
        cam.setTag("MainCamera");
        cam.addComponent<engine::ViewCamera>();
        engine::Object& b = rig.world->createObject("PlayButton");
        b.setPosition({0, 0, 5});
        b.addComponent<engine::BoxCollider>();
        button = &b.addComponent<game::BtnScrip>();
        button->levelName = "GamePlay";
        rig.world->input().setScreenSize({540, 960});
        rig.frames(1);
    }
    // beginFrame comes before the event in all three helpers, so that the press, move or release
    // belongs to the frame stepped right after it.
    void down(engine::Vec2 p) {
        rig.world->input().beginFrame();
        rig.world->input().pointerDown(p);
        rig.frames(1);
    }
    void move(engine::Vec2 p) {
        rig.world->input().beginFrame();
        rig.world->input().pointerMove(p);
        rig.frames(1);
    }
    // Takes no position: the release happens where the pointer was last put, so move() must come
    // first to release elsewhere.
    void up() {
        rig.world->input().beginFrame();
        rig.world->input().pointerUp();
        rig.frames(1);
    }
    MenuRig rig;
    game::BtnScrip* button = nullptr;
};

// Half of 540 x 960, the exact centre; kOff lies near a corner, well clear of the button.
const engine::Vec2 kOn{270, 480};
const engine::Vec2 kOff{20, 40};

}  // namespace

TEST(BtnScrip, PressedOnItAndReleasedOverItLoadsItsScene) {
    struct Case {
        const char* what;
        engine::Vec2 from, to;
        bool loads;
    } cases[] = {
        {"tap on it", kOn, kOn, true},
        {"pressed on it, released beside it", kOn, kOff, false},
        {"pressed beside it, released on it", kOff, kOn, false},
    };
    for (const Case& c : cases) {
        ButtonRig b;
        b.down(c.from);
        b.move(c.to);
        b.up();
        // up() steps a single frame, so the scene must have changed by the end of the frame of the
        // release.
        EXPECT_EQ(b.rig.world->sceneName() == "GamePlay", c.loads) << c.what;
    }
}

TEST(BtnScrip, APressOnItPlaysItsClickAtTheButton) {
    ButtonRig b;
    audiotest::WavLayout click;
    click.samples = std::vector<int16_t>(800, 1000);
    // The file must be written before the assets are asked for it just below.
    b.rig.dir.write("audio/Click.wav", audiotest::wavBytes(click));
    b.button->sfxButton = {&b.rig.assets->get<engine::AudioClip>("audio/Click.wav"),
                           "audio/Click.wav"};
    const engine::RecordingAudioBackend& rec = *engine::audioOf(*b.rig.world).recording();
    // A press beside the button comes first, so that the single click counted later can only
    // belong to the press on it.
    b.down(kOff);
    b.up();
    EXPECT_TRUE(rec.played().empty()) << "not pressed on it";
    b.down(kOn);
    // The pointer is still down here, which shows that the click sounds on the press and does not
    // wait for the release.
    ASSERT_EQ(rec.played().size(), 1u);
    EXPECT_EQ(rec.played().back().clip, "Click");
    EXPECT_EQ(rec.played().back().position, engine::Vec3(0, 0, 5));
    EXPECT_EQ(engine::objectPointerOf(*b.rig.world).hovered(), &b.button->object());
}

TEST(BtnScrip, AWidgetOverTheButtonTakesThePointer) {
    ButtonRig b;
    engine::Object& canvas = b.rig.world->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::Object& cover = b.rig.world->createObject("Cover", &canvas);
    auto& r = cover.addComponent<engine::UiRect>();
    // Anchors from 0 to 1 with no extra size stretch the widget over the whole canvas, so it
    // covers the button wherever that appears.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    auto& img = cover.addComponent<engine::Image>();
    b.rig.frames(1);
    b.down(kOn);
    b.up();
    EXPECT_EQ(b.rig.world->sceneName(), "") << "covered";
    // The widget stays where it was and only stops being a target, so the second tap differs from
    // the first in nothing else.
    img.raycastTarget = false;
    b.down(kOn);
    b.up();
    EXPECT_EQ(b.rig.world->sceneName(), "GamePlay")
        << "a graphic that is no target lets it through";
}

TEST(ObjectPointer, TellsLeavingOnceAndCastsNothingWithoutListeners) {
    ButtonRig b;
    // Sits on the button's own object and counts the pointer calls that reach it.
    struct Probe : engine::Component, engine::ObjectPointerHandler {
        int left = 0, pressed = 0;
        // Adding on enable and removing on disable keeps the listener count balanced; the pointer
        // casts its ray only while somebody listens.
        void onEnable() override { engine::objectPointerOf(world()).addListener(); }
        void onDisable() override { engine::objectPointerOf(world()).removeListener(); }
        void onPointerLeft() override { ++left; }
        void onPointerPressed() override { ++pressed; }
    };
    auto& probe = b.button->object().addComponent<Probe>();
    b.down(kOn);
    b.move(kOff);
    // The second move off the button must not report leaving again, so the count below stays at 1.
    b.move(kOff);
    EXPECT_EQ(probe.pressed, 1);
    EXPECT_EQ(probe.left, 1);
    // Deactivating the object runs onDisable and takes its listener away, so moving back over the
    // same spot finds nothing hovered.
    b.button->object().setActive(false);
    b.move(kOn);
    EXPECT_EQ(engine::objectPointerOf(*b.rig.world).hovered(), nullptr);
}
