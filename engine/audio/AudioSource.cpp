/*
 * Passes a scene object's sound requests to its world's audio system and describes its fields for
 * loading and checking. Starting a sound needs an active, enabled source. The other controls go
 * through the pointer stored by onEnable(), so before the first enabling they do nothing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/World.h"

namespace engine {

void AudioSource::play() {
    if (isActiveAndEnabled()) audioOf(world()).play(*this);
}

void AudioSource::stop() {
    if (audio_) audio_->stop(*this);
}

void AudioSource::pause() {
    if (audio_) audio_->setPaused(*this, true);
}

void AudioSource::unPause() {
    if (audio_) audio_->setPaused(*this, false);
}

bool AudioSource::isPlaying() const {
    // Reads as false before the source has ever been enabled.
    return audio_ && audio_->isPlaying(*this);
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    if (isActiveAndEnabled()) audioOf(world()).playOneShot(*this, oneShot, volumeScale);
}

void AudioSource::onEnable() {
    audio_ = &audioOf(world());
    // Runs at every enabling, so switching a source off and on starts its clip again.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    if (audio_) audio_->release(*this);
}

void AudioSource::reflect(TypeBuilder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip)
        .field("output", &AudioSource::output)
        .field("mixer", &AudioSource::mixer)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .check([](AudioSource& s) {
            // The negated ranges also refuse NaN.
            if (!(s.volume >= 0 && s.volume <= 1)) throw CheckFailure{"volume", "expected 0 to 1"};
            if (!(s.pitch > 0 && s.pitch <= 3))
                throw CheckFailure{"pitch", "expected above 0, up to 3"};
            if (!(s.spatialBlend >= 0 && s.spatialBlend <= 1))
                throw CheckFailure{"spatialBlend", "expected 0 (2D) to 1 (3D)"};
            // The group name is checked only against the source's own mixer; with none set,
            // `output` is not checked here.
            if (s.mixer && !s.output.empty() && s.mixer->groupIndex(s.output) < 0)
                throw CheckFailure{"output",
                                   "mixer " + s.mixer.path + " has no group \"" + s.output + "\""};
        });
}

void playClipAtPoint(World& world, const AudioClip& clip, Vec3 position, float volume) {
    audioOf(world).playAtPoint(clip, position, volume);
}

}  // namespace engine
