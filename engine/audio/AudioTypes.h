#pragma once
// The audio component types for scene files: AudioSource and AudioListener.

namespace engine {

// Registers the audio components (called with the other engine types).
void registerAudioTypes();

}  // namespace engine
