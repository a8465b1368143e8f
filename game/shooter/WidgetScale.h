#pragma once
// Widgets are laid out by their rects alone, so a clip that scales a widget's
// transform moves nothing on screen. This component carries the scale over:
// each frame, after the animation step, its object's scale with its parents'
// (the lossy scale) multiplies the rect's size (pinned anchors), the Text's
// font size and the graphics' opacity, as authored; at scale 0 its graphics
// are off (neither drawn nor hit). The HUD's game-over clip pops its panel in
// through it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace game {

class WidgetScale : public engine::Component {
public:
    void awake() override;
    void lateUpdate() override;

    static void reflect(engine::TypeBuilder<WidgetScale>&) {}

private:
    engine::Ref<engine::UiRect> rect_;
    engine::Ref<engine::Text> text_;
    engine::Vec2 size_{0};
    int fontSize_ = 0;
    std::vector<engine::Ref<engine::Graphic>> graphics_;
    std::vector<float> alpha_;
};

}  // namespace game
