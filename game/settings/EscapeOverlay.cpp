/*
 * Decides whether an Escape press may reach the pause component. On a press that must not act,
 * update disables that component and lateUpdate enables it again, so it is off just for the rest
 * of that frame; this relies on update running before the component handles the key. The class
 * also resumes the run, opens the settings and restores time when the scene ends.
 */
#include "game/settings/EscapeOverlay.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "game/run/GameAttribute.h"
#include "game/settings/PauseScrip.h"
#include "game/settings/SettingsStore.h"
#include "game/track/PatternystemScrip.h"

namespace game {

void EscapeOverlay::start() {
    settings_ = world().findFirst<SettingsStore>();
    // Copied now, so onDestroy can use it without the pause component.
    if (const PauseScrip* p = pauseScrip.get()) unpaused_ = p->unpaused;
}

bool EscapeOverlay::overlayShown() const {
    const PauseScrip* p = pauseScrip.get();
    const engine::Canvas* c = p ? p->getComponent<engine::Canvas>() : nullptr;
    return c && c->enabled();
}

// The order matters: settings claim the key first, then a shown overlay accepts it even though the
// run is paused.
bool EscapeOverlay::escapeMayAct() const {
    if (const SettingsStore* s = settings_.get();
        s && (s->isOpen() || s->closedByEscapeThisFrame()))
        return false;
    if (overlayShown()) return true;
    // The run state outlives its scene; it speaks only while the run's track is loaded.
    const GameAttribute* run =
        PatternystemScrip::instance ? GameAttribute::gameAttribute.get() : nullptr;
    return !run || (run->isPlaying && !run->pause);
}

void EscapeOverlay::update() {
    PauseScrip* p = pauseScrip.get();
    if (!p || !p->enabled() || !world().input().getKeyDown(engine::Key::Escape)) return;
    if (escapeMayAct()) return;
    p->setEnabled(false);
    withheld_ = true;
}

void EscapeOverlay::lateUpdate() {
    if (withheld_)
        if (PauseScrip* p = pauseScrip.get()) p->setEnabled(true);
    // Cleared even if the component is gone, and set only by update, so a component disabled
    // elsewhere is not enabled here.
    withheld_ = false;
    // Remembered each frame so that onDestroy need not ask the canvas.
    shown_ = overlayShown();
}

void EscapeOverlay::Resume() {
    PauseScrip* p = pauseScrip.get();
    // A second call finds the canvas hidden and does not reach Pause().
    if (!p || !overlayShown()) return;
    if (engine::Canvas* c = p->getComponent<engine::Canvas>()) c->setEnabled(false);
    p->Pause();
}

void EscapeOverlay::OpenSettings() {
    if (SettingsStore* s = settings_.get()) s->Open();
}

void EscapeOverlay::onDestroy() {
    // Else the next scene would start frozen and muffled.
    if (!shown_ || world().time().timeScale != 0) return;
    world().time().timeScale = 1;
    unpaused_.transitionTo(world(), 0);
}

void EscapeOverlay::reflect(engine::TypeBuilder<EscapeOverlay>& b) {
    b.field("pauseScrip", &EscapeOverlay::pauseScrip)
        .op("Resume", &EscapeOverlay::Resume)
        .op("OpenSettings", &EscapeOverlay::OpenSettings);
}

}  // namespace game
