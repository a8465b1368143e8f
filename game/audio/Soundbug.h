#pragma once
// The run scene's sounds: named effects that the runner and the items play by
// name (heard where the main camera is), and the background music, started
// once the track has loaded and at the earliest 0.5 s after the scene began.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace game {

class Soundbug : public engine::Component {
public:
    struct SoundGroup {
        engine::AssetRef<engine::AudioClip> audioClip;
        std::string soundName;  // compared exactly
        static void reflect(engine::RecordBuilder<SoundGroup>& b);
    };

    engine::Ref<engine::AudioSource> bgmSound;
    std::vector<SoundGroup> sound_List;

    inline static engine::Ref<Soundbug> instance;

    void start() override;

    // Plays the named effect once at the main camera. An unknown name plays nothing.
    void PlayingSound(const std::string& _soundName);

    static void reflect(engine::TypeBuilder<Soundbug>& b);

private:
    // The index of the first entry of that name, or the entry count when none matches.
    int FindSound(const std::string& _soundName) const;
    engine::Routine StartBGM();

    engine::Ref<engine::Object> camera_;
};

}  // namespace game
