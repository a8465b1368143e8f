#pragma once
// The silent backend: nothing is heard, but every voice that starts is kept
// as a played event, and voices "play" for their clip's length in real time,
// so tests (and --headless runs) can see what would have been heard and when.
// It is also what a world falls back to when no sound device can be opened.
#include <cstddef>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct PlayedEvent {
    std::string clip;  // the clip's name
    VoiceKind kind = VoiceKind::OneShot;
    Vec3 position{0};
    std::string group;        // the group's name, e.g. "SFX"
    double time = 0;          // game time of the request
    double unscaledTime = 0;  // real time of the request
    int64_t frame = 0;
    float volume = 1;  // the voice's own volume
    float gain = 1;    // volume times the group's gain when it started
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 1;
};

// The latest played events, oldest first, in a ring of at most `capacity`
// slots: once full, a new event takes the oldest one's slot, so a long
// session records without allocating.
class PlayedLog {
public:
    explicit PlayedLog(size_t capacity) : capacity_(capacity) {}

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PlayedEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = const PlayedEvent*;
        using reference = const PlayedEvent&;
        const_iterator(const PlayedLog* log, size_t i) : log_(log), i_(i) {}
        reference operator*() const { return (*log_)[i_]; }
        pointer operator->() const { return &(*log_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const PlayedLog* log_;
        size_t i_;
    };

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const PlayedEvent& operator[](size_t i) const { return slots_[(oldest_ + i) % slots_.size()]; }
    const PlayedEvent& front() const { return (*this)[0]; }
    const PlayedEvent& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // The slot of the newest event: a fresh one until the ring is full, then
    // the oldest event's (the caller overwrites every field).
    PlayedEvent& push();
    void clear() {
        slots_.clear();
        oldest_ = 0;
    }

private:
    size_t capacity_;
    size_t oldest_ = 0;
    std::vector<PlayedEvent> slots_;
};

class RecordingAudioBackend final : public AudioBackend {
public:
    // Only the latest events are kept, so a long silent session stays small.
    static constexpr size_t kMaxEvents = 10000;
    // Voices at once before their list grows (a magnet run sounds dozens).
    static constexpr size_t kVoicesReserved = 128;

    std::string name() const override { return "recording"; }

    // ---- what tests read
    const PlayedLog& played() const { return played_; }
    std::vector<PlayedEvent> played(std::string_view clip) const;
    size_t countPlayed(std::string_view clip) const;
    void clearPlayed() { played_.clear(); }
    // The levels of the first group of that name; false if no such group was set.
    bool groupLevels(std::string_view group, GroupLevels* out) const;
    // Effective gain of a group (parents included); -1 for an unknown group.
    float groupGain(std::string_view group) const;
    const ListenerPose& listener() const { return listener_; }
    // Voices that have not ended (paused ones included).
    size_t activeVoices() const { return voices_.size(); }
    // The settings a voice last got, or nullptr once it has ended.
    const VoiceSettings* voiceSettings(VoiceId voice) const;

    // ---- AudioBackend
    void setGroupLevels(int group, const std::string& name, const GroupLevels& levels) override;
    void setListener(const ListenerPose& pose) override { listener_ = pose; }
    VoiceId startVoice(const VoiceStart& start) override;
    void updateVoice(VoiceId voice, const VoiceSettings& settings) override;
    void pauseVoice(VoiceId voice, bool paused) override;
    void stopVoice(VoiceId voice) override;
    bool voicePlaying(VoiceId voice) const override { return findVoice(voice) != nullptr; }
    void advance(double realSeconds) override;

private:
    struct Voice {
        double clipSeconds = 0;
        double position = 0;  // seconds into the clip
        VoiceSettings settings;
        bool paused = false;
    };
    struct Group {
        std::string name;
        GroupLevels levels;
    };
    const Voice* findVoice(VoiceId voice) const;
    Voice* findVoice(VoiceId voice);

    PlayedLog played_{kMaxEvents};
    // By id, which only grows: kept in a flat list whose capacity stays, so
    // one-shots that come and go allocate nothing.
    std::vector<std::pair<VoiceId, Voice>> voices_;
    std::map<int, Group> groups_;
    ListenerPose listener_;
    VoiceId next_ = 1;
};

}  // namespace engine
