/*
 * Passes slider values unchanged to two named parameters of one mixer, both through set.
 */
#include "game/settings/MixLevelsScrip.h"

#include "engine/audio/Audio.h"
#include "engine/ui/WidgetEvent.h"

namespace game {

void MixLevelsScrip::set(const char* parameter, float db) {
    // The mixer finds the parameter by name, so kSfxParameter and kMusicParameter must match the
    // names it exposes.
    if (masterMixer) engine::audioOf(world()).mixer(*masterMixer).setFloat(parameter, db);
}

void MixLevelsScrip::SetSfxLvl(float sfxLvl) {
    set(kSfxParameter, sfxLvl);
}

void MixLevelsScrip::SetMusicLvl(float musicLvl) {
    set(kMusicParameter, musicLvl);
}

void MixLevelsScrip::reflect(engine::TypeBuilder<MixLevelsScrip>& b) {
    b.field("masterMixer", &MixLevelsScrip::masterMixer)
        .op("SetSfxLvl", &MixLevelsScrip::SetSfxLvl)
        .op("SetMusicLvl", &MixLevelsScrip::SetMusicLvl);
    engine::floatOperation(b, "SetSfxLvl", &MixLevelsScrip::SetSfxLvl);
    engine::floatOperation(b, "SetMusicLvl", &MixLevelsScrip::SetMusicLvl);
}

}  // namespace game
