#pragma once
// An on-screen fire button on a widget: holds the virtual button `buttonName`
// ("Fire1") down while the pointer that went down on it is held, and shows
// `pressedColor` on its Image meanwhile. The virtual button exists while the
// component is enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerHandler.h"

namespace game {

class FireButton : public engine::Component, public engine::PointerHandler {
public:
    std::string buttonName = "Fire1";
    engine::Color pressedColor{1, 0.55f, 0.3f, 0.9f};

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(engine::Vec2 pixels) override;
    void onPointerUp(engine::Vec2 pixels) override;

    bool held() const { return held_; }

    static void reflect(engine::TypeBuilder<FireButton>& b);

private:
    void hold(bool on);

    std::string registered_;  // the button registered while enabled
    engine::Color restColor_{1, 1, 1, 1};
    bool held_ = false;
};

}  // namespace game
