/*
 * Plays effects by name and starts the music once the track is ready. PlayingSound looks the name
 * up in sound_List and plays the clip where the camera is; StartBGM runs beside it as a routine
 * begun in start, which also publishes the instance others call through.
 */
#include "game/audio/Soundbug.h"

#include "engine/core/World.h"
#include "game/track/PatternystemScrip.h"

namespace game {

void Soundbug::SoundGroup::reflect(engine::RecordBuilder<SoundGroup>& b) {
    b.field("audioClip", &SoundGroup::audioClip).field("soundName", &SoundGroup::soundName);
}

void Soundbug::start() {
    instance = this;
    startRoutine("StartBGM", StartBGM());
}

int Soundbug::FindSound(const std::string& _soundName) const {
    for (size_t i = 0; i < sound_List.size(); ++i)
        if (sound_List[i].soundName == _soundName) return static_cast<int>(i);
    return static_cast<int>(sound_List.size());
}

void Soundbug::PlayingSound(const std::string& _soundName) {
    const int index = FindSound(_soundName);
    // One past the end for a name not in the list: nothing plays.
    if (index >= static_cast<int>(sound_List.size()) || !sound_List[index].audioClip) return;
    // The camera is kept between calls and looked up again when it is gone or inactive; with none
    // found, the sound plays at the origin.
    if (!camera_ || !camera_->activeInHierarchy()) camera_ = world().findWithTag("MainCamera");
    const engine::Vec3 at = camera_ ? camera_->position() : engine::Vec3(0);
    engine::playClipAtPoint(world(), *sound_List[index].audioClip, at, 1.0f);
}

engine::Routine Soundbug::StartBGM() {
    co_await engine::seconds(0.5);
    // The instance is tested first because it may still be empty; the wait has no time limit.
    while (!(PatternystemScrip::instance && PatternystemScrip::instance->loadingComplete))
        co_await engine::nextFrame();
    if (bgmSound) bgmSound->play();
}

void Soundbug::reflect(engine::TypeBuilder<Soundbug>& b) {
    b.field("bgmSound", &Soundbug::bgmSound).field("sound_List", &Soundbug::sound_List);
}

}  // namespace game
