#pragma once
// A sound player on a scene object: its clip, the mixer group it plays
// through, and how it is heard. The fields are read every frame, so a change
// of volume, pitch, loop or spatialBlend is heard at the next frame's end; a
// new clip takes effect at the next play().
//
// Sound plays in real time: a time scale of 0 does not stop it (mute it
// through a mixer snapshot). Disabling or destroying the source stops it.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace engine {

class Audio;

class AudioSource final : public Component {
public:
    AssetRef<AudioClip> clip;
    // The mixer group it plays through ("" is the mixer's root, Master).
    std::string output;
    // The mixer of that group; empty: the world's main mixer.
    AssetRef<AudioMixer> mixer;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed, > 0
    bool loop = false;
    bool playOnAwake = true;  // play whenever the source becomes enabled
    bool mute = false;
    float spatialBlend = 0;  // 0: heard flat (2D), 1: placed at the object (3D)

    // Plays `clip` from the start (restarting it if playing). Without a clip: nothing.
    void play();
    void stop();
    // Holds the clip where it is; unPause() goes on from there, play() restarts.
    void pause();
    void unPause();
    // Playing and not paused; false once a clip that does not loop has ended.
    bool isPlaying() const;
    // Plays another clip once over whatever the source plays, at the source's
    // place and group, at volume * volumeScale. stop() ends these too.
    void playOneShot(const AudioClip& oneShot, float volumeScale = 1);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<AudioSource>& b);

private:
    Audio* audio_ = nullptr;
};

// Plays a clip once at a world position through the main mixer's "SFX" group,
// heard in 3D. The sound belongs to no object.
void playClipAtPoint(World& world, const AudioClip& clip, Vec3 position, float volume = 1);

}  // namespace engine
