#pragma once
// How the escape overlay (PauseScrip on the same object) lives beside the
// run's own pause panel and the settings panel, so that no order of presses
// leaves time frozen behind a hidden overlay:
// - Escape opens the overlay while the run goes on (the track's loading
//   included), not on the run's pause panel or game-over panel, nor while the
//   settings panel is open (there Escape closes the settings). With no run in
//   the scene it always works. An overlay already open always closes on Escape.
// - The overlay's full-screen backdrop takes the pointer, so the run's pause
//   button under it cannot be pressed.
// - Leaving the scene with the overlay open (or the component going away)
//   puts time and the mix back to running.
// A press that may not act is kept from PauseScrip by disabling it for the
// rest of that frame only; so this must come before PauseScrip on the object,
// to update first.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class PauseScrip;
class SettingsStore;

class EscapeOverlay : public engine::Component {
public:
    engine::Ref<PauseScrip> pauseScrip;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // The overlay's RESUME: hides the overlay and unfreezes, as Escape does.
    void Resume();
    // The overlay's SETTINGS: the scene's settings panel over the overlay.
    void OpenSettings();

    bool overlayShown() const;

    static void reflect(engine::TypeBuilder<EscapeOverlay>& b);

private:
    bool escapeMayAct() const;

    engine::Ref<SettingsStore> settings_;
    engine::MixerSnapshotRef unpaused_;  // PauseScrip's, for when it is gone first
    bool shown_ = false;                 // the overlay, as the last frame ended
    bool withheld_ = false;              // PauseScrip disabled for this frame's press
};

}  // namespace game
