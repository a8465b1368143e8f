#pragma once
// Makes a text blink for a moment each time its object is shown.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

class flickTexte : public engine::Component {
public:
    engine::Ref<engine::Text> buttonText;
    float flickerSpeed = 40;    // radians of the sine's argument a second of game time
    float flickerDuration = 1;  // seconds

    void onEnable() override;

    static void reflect(engine::TypeBuilder<flickTexte>& b);

private:
    engine::Routine Flicker();

    float t = 0;
};

}  // namespace game
