#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace engine {

std::vector<PlayedEvent> RecordingAudioBackend::played(std::string_view clip) const {
    std::vector<PlayedEvent> out;
    for (const auto& e : played_)
        if (e.clip == clip) out.push_back(e);
    return out;
}

size_t RecordingAudioBackend::countPlayed(std::string_view clip) const {
    return static_cast<size_t>(
        std::count_if(played_.begin(), played_.end(), [&](const PlayedEvent& e) { return e.clip == clip; }));
}

bool RecordingAudioBackend::groupLevels(std::string_view group, GroupLevels* out) const {
    for (const auto& [id, g] : groups_)
        if (g.name == group) {
            if (out) *out = g.levels;
            return true;
        }
    return false;
}

float RecordingAudioBackend::groupGain(std::string_view group) const {
    GroupLevels levels;
    return groupLevels(group, &levels) ? levels.gain : -1.0f;
}

const VoiceSettings* RecordingAudioBackend::voiceSettings(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second.settings;
}

void RecordingAudioBackend::setGroupLevels(int group, const std::string& name,
                                           const GroupLevels& levels) {
    groups_[group] = {name, levels};
}

VoiceId RecordingAudioBackend::startVoice(const VoiceStart& start) {
    const VoiceSettings& s = start.settings;
    PlayedEvent e;
    e.clip = start.clip->name();
    e.kind = start.kind;
    e.position = s.position;
    e.time = start.time;
    e.unscaledTime = start.unscaledTime;
    e.frame = start.frame;
    e.volume = s.volume;
    e.pitch = s.pitch;
    e.loop = s.loop;
    e.spatialBlend = s.spatialBlend;
    e.gain = s.volume;
    if (auto it = groups_.find(s.group); it != groups_.end()) {
        e.group = it->second.name;
        e.gain *= it->second.levels.gain;
    }
    played_.push_back(std::move(e));
    if (played_.size() > kMaxEvents) played_.pop_front();

    const VoiceId id = next_++;
    voices_[id] = Voice{start.clip->lengthSeconds(), 0, s, false};
    return id;
}

void RecordingAudioBackend::updateVoice(VoiceId voice, const VoiceSettings& settings) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.settings = settings;
}

void RecordingAudioBackend::pauseVoice(VoiceId voice, bool paused) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void RecordingAudioBackend::advance(double realSeconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) v.position += realSeconds * std::max(v.settings.pitch, 0.0f);
        if (!v.settings.loop && v.position >= v.clipSeconds)
            it = voices_.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
