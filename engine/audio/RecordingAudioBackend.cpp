/*
 * Simulates playback without sound: startVoice() logs an event and adds a voice, and advance()
 * moves the voices along their clips and drops those that have ended. The log keeps its events
 * after the voices are gone. Group levels must be set before a voice starts to count in its event,
 * which records the gain of that moment.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace engine {

PlayedEvent& PlayedLog::push() {
    // The whole ring at the first event: growing it later would allocate in
    // the middle of a run.
    if (slots_.capacity() < capacity_) slots_.reserve(capacity_);
    if (slots_.size() < capacity_) return slots_.emplace_back();
    // The ring is full. With 3 slots holding A, B and C, event D overwrites slot 0 and oldest_
    // becomes 1, so reading gives B, C, D.
    PlayedEvent& slot = slots_[oldest_];
    oldest_ = (oldest_ + 1) % slots_.size();
    return slot;
}

std::vector<PlayedEvent> RecordingAudioBackend::played(std::string_view clip) const {
    std::vector<PlayedEvent> out;
    for (const auto& e : played_)
        if (e.clip == clip) out.push_back(e);
    return out;
}

size_t RecordingAudioBackend::countPlayed(std::string_view clip) const {
    return static_cast<size_t>(std::count_if(played_.begin(), played_.end(),
                                             [&](const PlayedEvent& e) { return e.clip == clip; }));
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

// The binary search relies on voices_ being sorted by id: ids only grow, startVoice() appends, and
// erasing keeps the order. The pointer holds only until a voice starts or ends.
const RecordingAudioBackend::Voice* RecordingAudioBackend::findVoice(VoiceId voice) const {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                               [](const auto& v, VoiceId id) { return v.first < id; });
    return it != voices_.end() && it->first == voice ? &it->second : nullptr;
}

RecordingAudioBackend::Voice* RecordingAudioBackend::findVoice(VoiceId voice) {
    return const_cast<Voice*>(std::as_const(*this).findVoice(voice));
}

void RecordingAudioBackend::stopVoice(VoiceId voice) {
    std::erase_if(voices_, [&](const auto& v) { return v.first == voice; });
}

const VoiceSettings* RecordingAudioBackend::voiceSettings(VoiceId voice) const {
    const Voice* v = findVoice(voice);
    return v ? &v->settings : nullptr;
}

void RecordingAudioBackend::setGroupLevels(int group, const std::string& name,
                                           const GroupLevels& levels) {
    groups_[group] = {name, levels};
}

VoiceId RecordingAudioBackend::startVoice(const VoiceStart& start) {
    const VoiceSettings& s = start.settings;
    PlayedEvent& e = played_.push();
    // The slot may hold an old event; without this reset a voice of an unknown group would keep
    // that event's group name.
    e = PlayedEvent{};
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
    // A volume of 0.5 in a group at 0.4 is logged as 0.2; an unknown group leaves the volume
    // alone.
    e.gain = s.volume;
    if (auto it = groups_.find(s.group); it != groups_.end()) {
        e.group = it->second.name;
        e.gain *= it->second.levels.gain;
    }

    const VoiceId id = next_++;
    if (voices_.capacity() < kVoicesReserved) voices_.reserve(kVoicesReserved);
    voices_.emplace_back(id, Voice{start.clip->lengthSeconds(), 0, s, false});
    return id;
}

void RecordingAudioBackend::updateVoice(VoiceId voice, const VoiceSettings& settings) {
    if (Voice* v = findVoice(voice)) v->settings = settings;
}

void RecordingAudioBackend::pauseVoice(VoiceId voice, bool paused) {
    if (Voice* v = findVoice(voice)) v->paused = paused;
}

void RecordingAudioBackend::advance(double realSeconds) {
    std::erase_if(voices_, [&](auto& entry) {
        Voice& v = entry.second;
        // At pitch 2 a 3-second clip ends after 1.5 seconds. A negative pitch counts as 0 and
        // makes no progress.
        if (!v.paused) v.position += realSeconds * std::max(v.settings.pitch, 0.0f);
        // A looping voice's position runs on past the clip's length, so one whose loop is switched
        // off later may end at the next call.
        return !v.settings.loop && v.position >= v.clipSeconds;
    });
}

}  // namespace engine
