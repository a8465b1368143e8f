#pragma once
// Widgets built in code for the widget tests: a world with one canvas, helpers
// that add laid-out widget objects, and frame steps that feed the pointer.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace uitest {

using engine::Vec2;

inline constexpr double kFrame = 1.0 / 60;

// Widget types must be registered before the first widget is made.
struct Registered {
    Registered() { engine::registerUiTypes(); }
};

struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

// A point-anchored widget at `min` (pixels from the parent's lower left) of `size`.
inline Layout at(Vec2 min, Vec2 size) {
    return {{0, 0}, {0, 0}, {0, 0}, min, size};
}

struct UiWorld : Registered {
    explicit UiWorld(Vec2 screen = {540, 960}) {
        world.input().setScreenSize(screen);
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<engine::Canvas>();
    }

    engine::Object& widget(const std::string& name, engine::Object* parent, const Layout& l) {
        engine::Object& o = world.createObject(name, parent ? parent : canvasObject);
        auto& r = o.addComponent<engine::UiRect>();
        r.anchorMin = l.anchorMin;
        r.anchorMax = l.anchorMax;
        r.pivot = l.pivot;
        r.anchoredPosition = l.position;
        r.sizeDelta = l.size;
        return o;
    }
    engine::Image& image(const std::string& name, engine::Object* parent, const Layout& l) {
        return widget(name, parent, l).addComponent<engine::Image>();
    }
    // An image with a button on it (the image is the button's target).
    engine::Button& button(const std::string& name, engine::Object* parent, const Layout& l) {
        engine::Image& img = image(name, parent, l);
        return img.object().addComponent<engine::Button>();
    }

    engine::UiSystem& ui() { return engine::uiOf(world); }

    // One frame each; the pointer events are fed before the step.
    void frame() {
        world.input().beginFrame();
        world.step(kFrame);
    }
    void down(Vec2 p) {
        world.input().beginFrame();
        world.input().pointerDown(p);
        world.step(kFrame);
    }
    void move(Vec2 p) {
        world.input().beginFrame();
        world.input().pointerMove(p);
        world.step(kFrame);
    }
    void up() {
        world.input().beginFrame();
        world.input().pointerUp();
        world.step(kFrame);
    }
    void tap(Vec2 p) {
        down(p);
        up();
    }

    engine::World world;
    engine::Object* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
