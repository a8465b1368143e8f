#pragma once
// The escape overlay: Escape shows or hides the canvas on this component's
// object and toggles frozen time; frozen time is heard through the `paused`
// snapshot (a muffled mix), running time through `unpaused`. The canvas flip
// and the time flip are separate toggles: Pause() from a button flips time only.
// A time scale set elsewhere to anything but 0 counts as running.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace game {

class PauseScrip : public engine::Component {
public:
    static constexpr float kTransitionSeconds = 0.01f;

    engine::MixerSnapshotRef paused;
    engine::MixerSnapshotRef unpaused;

    void start() override;
    // Escape went down this frame: flip the canvas, then Pause().
    void update() override;

    // Time scale exactly 0 becomes 1, anything else 0; then the matching snapshot.
    void Pause();
    // Ends the application.
    void Quit();

    engine::Canvas* overlay() const { return canvas.get(); }

    static void reflect(engine::TypeBuilder<PauseScrip>& b);

private:
    void Lowpass();

    engine::Ref<engine::Canvas> canvas;
};

}  // namespace game
