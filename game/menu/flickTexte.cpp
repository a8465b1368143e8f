/*
 * Blinks a text by switching it on and off with the sign of a sine of game time, in a routine
 * started on each enable.
 */
#include "game/menu/flickTexte.h"

#include <cmath>

#include "engine/core/World.h"

namespace game {

void flickTexte::onEnable() {
    startRoutine("Flicker", Flicker());
}

engine::Routine flickTexte::Flicker() {
    t = 0;
    while (t < flickerDuration) {
        if (engine::Text* text = buttonText.get())
            text->setEnabled(std::sin(world().time().time * flickerSpeed) > 0);
        t += world().time().deltaTime;
        co_await engine::nextFrame();
    }
    // The last blink may have left the text off, so it is switched on whatever the phase.
    if (engine::Text* text = buttonText.get()) text->setEnabled(true);
}

void flickTexte::reflect(engine::TypeBuilder<flickTexte>& b) {
    b.field("buttonText", &flickTexte::buttonText)
        .field("flickerSpeed", &flickTexte::flickerSpeed)
        .field("flickerDuration", &flickTexte::flickerDuration)
        .field("t", &flickTexte::t);
}

}  // namespace game
