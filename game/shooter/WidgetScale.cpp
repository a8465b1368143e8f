/*
 * awake records the authored size, font size and alphas, and lateUpdate rebuilds the live values
 * from those records, so scaling does not compound from frame to frame. graphics_ and alpha_ run
 * in parallel and must keep the same order.
 */
#include "game/shooter/WidgetScale.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace game {

void WidgetScale::awake() {
    rect_ = getComponent<engine::UiRect>();
    text_ = getComponent<engine::Text>();
    if (const engine::UiRect* rect = rect_.get()) size_ = rect->sizeDelta;
    if (const engine::Text* text = text_.get()) fontSize_ = text->fontSize;
    for (size_t i = 0; i < object().componentCount(); ++i)
        if (auto* g = dynamic_cast<engine::Graphic*>(&object().component(i))) {
            graphics_.emplace_back(g);
            alpha_.push_back(g->color.a);
        }
}

void WidgetScale::lateUpdate() {
    const engine::Vec3 s = object().lossyScale();
    // The smaller axis sets the opacity, so a widget flattened on one axis is hidden too.
    const float k = std::max(0.0f, std::min(s.x, s.y));
    if (engine::UiRect* rect = rect_.get(); rect && rect->anchorMin == rect->anchorMax)
        rect->sizeDelta = size_ * engine::Vec2(std::max(0.0f, s.x), std::max(0.0f, s.y));
    // Never below 1: size 20 at scale 0.01 rounds to 0 and becomes 1.
    if (engine::Text* text = text_.get())
        text->fontSize = std::max(1, int(std::lround(float(fontSize_) * std::max(0.0f, s.y))));
    for (size_t i = 0; i < graphics_.size(); ++i)
        if (engine::Graphic* g = graphics_[i].get()) {
            g->color.a = alpha_[i] * engine::clamp01(k);
            if (g->enabled() != (k > 0)) g->setEnabled(k > 0);
        }
}

}  // namespace game
