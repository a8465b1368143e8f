/*
 * Loads scenes written as JSON and checks what the widgets in them do. Each test writes a scene
 * file into a temporary folder and has the world load it by name, then taps widgets, reads the
 * draw list or catches the loading error. Bindings in the scene call operations that UiTestTarget
 * registers by name, and its fields record which calls arrived. The refusal test changes one value
 * of the same menu scene per case.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/WidgetEvent.h"
#include "support/Run.h"

using namespace engine;
using namespace uitest;
using nlohmann::json;

namespace {

// What the widgets of the fixture scene call.
struct UiTestTarget : Component {
    int pauses = 0;
    std::vector<float> levels;
    void clickPause() { ++pauses; }
    // Does nothing when run; its text parameter gives the refusal test an operation that a click
    // cannot be bound to.
    void say(const std::string&) {}
    void SetLevel(float v) { levels.push_back(v); }
    static void reflect(TypeBuilder<UiTestTarget>& b) {
        b.op("clickPause", &UiTestTarget::clickPause);
        b.op("say", &UiTestTarget::say);
        floatOperation(b, "SetLevel", &UiTestTarget::SetLevel);
    }
};

// Puts the lower left corner at (x, y) in the parent, since anchors and pivot are all zero; the
// anchor span is then zero too, and sizeDelta is the whole size.
json rectAt(float x, float y, float w, float h) {
    return {{"type", "UiRect"}, {"anchorMin", {0, 0}},        {"anchorMax", {0, 0}},
            {"pivot", {0, 0}},  {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}
// The target may be a component's id or an object's id. With an object id, the operation is looked
// for among that object's components.
json call(const char* target, const char* operation) {
    return {{"target", {{"ref", target}}}, {"operation", operation}};
}

// A scene with a call target, a canvas, a pause button at (0, 0) 100 x 50, the
// slider "EffectsSlider" at (0, 100) 200 x 20 (0..10, whole numbers) and a
// caption with a shadow.
json menuScene() {
    // Paths in the tests count into these arrays: object 1 is the canvas, its children 0 to 2 are
    // button, slider and caption, and component 0 of each child is its rectangle. Inserting or
    // reordering entries shifts those paths.
    return {
        {"objects",
         {{{"id", "gui"},
           {"name", "GUI"},
           {"components", {{{"type", "UiTestTarget"}, {"id", "target"}}}}},
          {{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
           {"children",
            {{{"name", "PauseButton"},
              {"components",
               {rectAt(0, 0, 100, 50),
                {{"type", "Image"}, {"sprite", "ui/Pause.png"}},
                {{"type", "Button"},
                 {"onClick", {call("target", "clickPause"), call("gui", "clickPause")}}}}}},
             {{"name", "EffectsSlider"},
              {"components",
               {rectAt(0, 100, 200, 20),
                {{"type", "Image"}},
                {{"type", "Slider"},
                 {"maxValue", 10},
                 {"wholeNumbers", true},
                 {"value", 5},
                 {"onValueChanged", {call("gui", "SetLevel"), call("target", "clickPause")}}}}}},
             {{"name", "Caption"},
              {"components",
               {rectAt(0, 200, 300, 40),
                {{"type", "Text"},
                 {"text", "New Skin!"},
                 {"alignment", "MiddleCenter"},
                 {"fontSize", 30}},
                {{"type", "Shadow"}, {"effectColor", {1, 0, 0, 1}}}}}}}}}}}};
}

struct SceneWorld : Registered {
    // The comma expression registers UiTestTarget before Assets is built, and the Registered base
    // has already run by then.
    SceneWorld()
        : assets((registerType<UiTestTarget>("UiTestTarget"), dir.path())), world(config()) {
        // The menu scene names this sprite, so the path has to exist; the file holds plain text,
        // as no test looks at its pixels.
        dir.write("ui/Pause.png", "a picture");
    }
    WorldConfig config() {
        WorldConfig c;
        c.assets = &assets;
        return c;
    }
    void write(const std::string& name, const json& scene) {
        dir.write("scenes/" + name + ".json", scene.dump(2));
    }
    // Press and release go into separate frames, so the world steps once with the pointer down and
    // once after its release.
    void tap(Vec2 p) {
        world.input().beginFrame();
        world.input().pointerDown(p);
        world.step(kFrame);
        world.input().beginFrame();
        world.input().pointerUp();
        world.step(kFrame);
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // the folder and the assets outlive the world, whose config points at the assets.
    testing_support::TempDir dir;
    Assets assets;
    World world;
};

const char* kButton = "/objects/1/children/0/components/2";

}  // namespace

TEST(UiContent, AuthoredBindingsRunTheirOperations) {
    SceneWorld s;
    s.write("Menu", menuScene());
    s.world.loadSceneNow("Menu");
    auto& target = *s.world.findFirst<UiTestTarget>();

    s.tap({50, 25});
    EXPECT_EQ(target.pauses, 2) << "a component target and an object target";

    // The slider as the settings find it: by its object's name.
    Object* found = s.world.find("EffectsSlider");
    ASSERT_NE(found, nullptr);
    Slider& slider = *found->getComponent<Slider>();
    EXPECT_EQ(slider.value(), 5);
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    s.tap({161, 110});  // 0.805 of the way: 8.05, rounded
    // Only the tap is recorded: the authored value 5 made no call while loading, and the release
    // adds none because the value stays 8.
    EXPECT_EQ(target.levels, (std::vector<float>{8}));
    EXPECT_EQ(heard, (std::vector<float>{8}));
    EXPECT_EQ(target.pauses, 3) << "an operation without a number is called without it";
}

TEST(UiContent, ShadowColourIsAuthoredAndSettable) {
    SceneWorld s;
    s.write("Menu", menuScene());
    s.world.loadSceneNow("Menu");
    Object& caption = *s.world.find("Caption");
    Shadow& shadow = *caption.getComponent<Shadow>();
    const Text& text = *caption.getComponent<Text>();
    EXPECT_EQ(shadow.effectColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(text.alignment, TextAnchor::MiddleCenter);
    shadow.effectColor = {0.2f, 0.4f, 1, 1};

    std::vector<WidgetDraw> draws;
    uiOf(s.world).drawList(s.world, draws);
    // One entry each for the button's image, the slider's image and the caption's text; the shadow
    // travels in the text's entry instead of having its own. The check is fatal because the lines
    // below index up to 2.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].graphic, &text);
    ASSERT_EQ(draws[2].shadow, &shadow);
    EXPECT_EQ(draws[2].shadow->effectColor, (Color{0.2f, 0.4f, 1, 1}));
    EXPECT_EQ(draws[2].rect, (ScreenRect{{0, 200}, {300, 40}}));
    EXPECT_EQ(draws[0].shadow, nullptr);
}

TEST(UiContent, BadWidgetDataIsRefusedNamingThePlace) {
    struct Case {
        const char* what;
        const char* pointer;  // into the scene description
        json value;
        // Where the loader must report the fault, which can differ from where the value was
        // replaced. An operation missing on an object target is reported at the target, and an
        // anchorMin of 0.6 at the anchorMax of 0 that it passes.
        std::string path;
        std::string fault;
    };
    const std::string slider = "/objects/1/children/1/components/2";
    const std::string caption = "/objects/1/children/2/components";
    const Case cases[] = {
        {"unknown operation", "/objects/1/children/0/components/2/onClick/0/operation",
         "clickPauze", std::string(kButton) + "/onClick/0/operation",
         "unknown operation \"clickPauze\" of UiTestTarget"},
        {"object with no such operation", "/objects/1/children/0/components/2/onClick/1/operation",
         "clickPauze", std::string(kButton) + "/onClick/1/target",
         "no component of object \"gui\" has an operation \"clickPauze\""},
        {"operation taking text", "/objects/1/children/0/components/2/onClick/0/operation", "say",
         std::string(kButton) + "/onClick/0/operation", "takes a text argument"},
        {"operation taking a number on a click",
         "/objects/1/children/0/components/2/onClick/0/operation", "SetLevel",
         std::string(kButton) + "/onClick/0/operation", "takes a number"},
        {"unknown target", "/objects/1/children/0/components/2/onClick/0/target/ref", "nobody",
         std::string(kButton) + "/onClick/0/target", "unknown object or component \"nobody\""},
        {"slider value out of range", "/objects/1/children/1/components/2/value", 11,
         slider + "/value", "must lie from minValue to maxValue"},
        {"slider value not whole", "/objects/1/children/1/components/2/value", 2.5,
         slider + "/value", "whole number"},
        {"slider calling an unknown operation",
         "/objects/1/children/1/components/2/onValueChanged/0/operation", "SetLevl",
         "/objects/1/children/1/components/2/onValueChanged/0/target", "no component"},
        {"fill amount over 1", "/objects/1/children/0/components/1/fillAmount", 1.5,
         "/objects/1/children/0/components/1/fillAmount", "must be from 0 to 1"},
        {"missing picture", "/objects/1/children/0/components/1/sprite", "ui/Missing.png",
         "/objects/1/children/0/components/1/sprite", "unknown picture \"ui/Missing.png\""},
        {"fill origin of another method", "/objects/1/children/0/components/1/fillOrigin", 3,
         "/objects/1/children/0/components/1/fillOrigin", "must be from 0 to 1"},
        {"anchors crossed",
         "/objects/1/children/0/components/0/anchorMin",
         {0.6, 0},
         "/objects/1/children/0/components/0/anchorMax",
         "must not be below or left of anchorMin"},
        {"shadow without a graphic",
         "/objects/1/children/2/components/1",
         {{"type", "UiRect"}},
         caption + "/2",
         "a Shadow needs a Text or an Image"},
        {"canvas match out of range", "/objects/1/components/0/matchWidthOrHeight", 2,
         "/objects/1/components/0/matchWidthOrHeight", "from 0 (width) to 1 (height)"},
        {"unknown alignment", "/objects/1/children/2/components/1/alignment", "Middle",
         caption + "/1/alignment", "unknown value \"Middle\""},
    };
    for (const Case& c : cases) {
        SceneWorld s;
        json scene = menuScene();
        // Indexing a non-const value by JSON pointer creates a missing last key, which lets cases
        // add fillAmount or matchWidthOrHeight, absent from the menu scene.
        scene[json::json_pointer(c.pointer)] = c.value;
        s.write("Bad", scene);
        try {
            s.world.loadSceneNow("Bad");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "scenes/Bad.json") << c.what;
            EXPECT_EQ(e.path(), c.path) << c.what;
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << c.what << ": " << e.fault();
        }
        // Every case puts its fault in the canvas object or below it, so this shows that a fault
        // deep in the tree keeps the object at its top out of the world as well.
        EXPECT_EQ(s.world.find("Canvas"), nullptr) << c.what << ": nothing half-loaded";
    }
}
