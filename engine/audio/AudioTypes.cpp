/*
 * Ties the two audio component classes to the type names under which the registry knows them.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void registerAudioTypes() {
    registerType<AudioSource>("AudioSource");
    registerType<AudioListener>("AudioListener");
}

}  // namespace engine
