#pragma once
// Sets the effects and music levels of a mixer from sliders bound in the
// scene. The value goes to the mixer unchanged, so the sliders' ranges are in
// the mixer's own unit, decibels (-80 is silence, 0 the authored level).
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace game {

class MixLevelsScrip : public engine::Component {
public:
    static constexpr const char* kSfxParameter = "sfxVol";
    static constexpr const char* kMusicParameter = "musicVol";

    // The mixer whose exposed "sfxVol" and "musicVol" are set. Without one, nothing is.
    engine::AssetRef<engine::AudioMixer> masterMixer;

    void SetSfxLvl(float sfxLvl);
    void SetMusicLvl(float musicLvl);

    static void reflect(engine::TypeBuilder<MixLevelsScrip>& b);

private:
    void set(const char* parameter, float db);
};

}  // namespace game
