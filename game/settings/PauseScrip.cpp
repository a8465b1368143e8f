/*
 * Turns an Escape press into two separate flips, canvas and time scale, then picks the mixer
 * snapshot from the new scale.
 */
#include "game/settings/PauseScrip.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace game {

void PauseScrip::start() {
    canvas = getComponent<engine::Canvas>();
}

void PauseScrip::update() {
    if (!world().input().getKeyDown(engine::Key::Escape)) return;
    if (engine::Canvas* c = canvas.get()) c->setEnabled(!c->enabled());
    Pause();
}

void PauseScrip::Pause() {
    float& scale = world().time().timeScale;
    // A slowed scale of 0.5 goes to 0, and the next call gives 1, not 0.5 again.
    scale = scale == 0 ? 1.0f : 0.0f;
    Lowpass();
}

void PauseScrip::Lowpass() {
    // Reads the scale Pause has just written; called before that write, it would choose the old
    // mix.
    const engine::MixerSnapshotRef& mix = world().time().timeScale == 0 ? paused : unpaused;
    mix.transitionTo(world(), kTransitionSeconds);
}

void PauseScrip::Quit() {
    world().requestQuit();
}

void PauseScrip::reflect(engine::TypeBuilder<PauseScrip>& b) {
    b.field("paused", &PauseScrip::paused)
        .field("unpaused", &PauseScrip::unpaused)
        .field("canvas", &PauseScrip::canvas)
        .op("Pause", &PauseScrip::Pause)
        .op("Lowpass", &PauseScrip::Lowpass)
        .op("Quit", &PauseScrip::Quit);
}

}  // namespace game
