#pragma once
// Ties the slider on the scene object named "EffectsSlider" to the audio
// source on this component's own object: each later change of the slider is
// the source's volume (0 to 1). The slider's value at start is not applied.
// Without such an object it does nothing, at start or at destruction.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/WidgetEvent.h"

namespace game {

class VolumeBugHandler : public engine::Component {
public:
    static constexpr const char* kSliderName = "EffectsSlider";

    void start() override;
    void onDestroy() override;

    static void reflect(engine::TypeBuilder<VolumeBugHandler>& b);

private:
    void SetVolume(float volume);

    engine::ListenerId listener_ = 0;  // 0: not subscribed
};

}  // namespace game
