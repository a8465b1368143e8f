#pragma once
// An on-screen stick on a widget: dragged, it follows the pointer up to
// MovementRange pixels from where it rests on each axis it uses, and feeds
// the named virtual axes (-1 to 1) of the input; released, it springs back
// and the axes read 0. Its axes exist while it is enabled. While it is not
// held, where it rests follows the layout when the screen's size changes (a
// resized or turned window moves it).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiRect.h"

namespace game {

class JoystickScrip : public engine::Component, public engine::PointerHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

    int MovementRange = 100;  // pixels
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDrag(engine::Vec2 pixels) override;
    void onPointerUp(engine::Vec2 pixels) override;

    static void reflect(engine::TypeBuilder<JoystickScrip>& b);

private:
    void UpdateVirtualAxes(engine::Vec2 value);
    void moveTo(engine::Vec2 pixels);

    engine::Vec2 startPos{0};
    bool useX = false;
    bool useY = false;
    // The names of the axes this stick registered ("" for none).
    std::string horizontalVirtualAxis;
    std::string verticalVirtualAxis;
    engine::Ref<engine::UiRect> rect_;
    engine::Vec2 screen_{0};  // the screen size the rest was taken at
    int relayout_ = 0;        // frames left to take it again, while the layout settles
    bool held_ = false;
};

}  // namespace game

LR_ENUM_NAMES(game::JoystickScrip::AxisOption, {"Both", 0}, {"OnlyHorizontal", 1},
              {"OnlyVertical", 2});
