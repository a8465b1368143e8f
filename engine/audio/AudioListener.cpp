/*
 * Registers the listener with its world's audio system while enabled, removing it when disabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"

namespace engine {

void AudioListener::onEnable() {
    audioOf(world()).addListener(*this);
}

void AudioListener::onDisable() {
    audioOf(world()).removeListener(*this);
}

}  // namespace engine
