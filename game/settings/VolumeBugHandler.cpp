/*
 * Subscribes to the effects slider in start and drops the subscription in onDestroy, with
 * listener_ linking the two.
 */
#include "game/settings/VolumeBugHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"

namespace game {

namespace {
engine::Slider* effectsSlider(engine::World& world) {
    engine::Object* o = world.find(VolumeBugHandler::kSliderName);
    return o ? o->getComponent<engine::Slider>() : nullptr;
}
}  // namespace

void VolumeBugHandler::start() {
    engine::Slider* slider = effectsSlider(world());
    if (!slider) return;
    // The listener holds a Ref rather than this, so a change that arrives after the component is
    // gone finds null and not a dangling pointer.
    engine::Ref<VolumeBugHandler> self(this);
    listener_ = slider->onValueChanged.addListener([self](float volume) {
        if (VolumeBugHandler* h = self.get()) h->SetVolume(volume);
    });
}

void VolumeBugHandler::onDestroy() {
    if (listener_ == 0) return;
    // The slider is looked up again rather than kept, since it may have gone first; then there is
    // nothing to unsubscribe from.
    if (engine::Slider* slider = effectsSlider(world()))
        slider->onValueChanged.removeListener(listener_);
    listener_ = 0;
}

void VolumeBugHandler::SetVolume(float volume) {
    if (auto* source = getComponent<engine::AudioSource>()) source->volume = volume;
}

void VolumeBugHandler::reflect(engine::TypeBuilder<VolumeBugHandler>& b) {
    b.op("SetVolume", &VolumeBugHandler::SetVolume);
    engine::floatOperation(b, "SetVolume", &VolumeBugHandler::SetVolume);
}

}  // namespace game
