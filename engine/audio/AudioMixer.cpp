/*
 * Builds mixers from JSON and works out each group's gain and cutoff while the game runs.
 * MixerReader checks each value as fromJson assembles the groups, exposed parameters and
 * snapshots, so a finished mixer holds only valid group indices. MixerInstance keeps a pointer to
 * that mixer and its own current levels: transitionTo sets the two ends of a move, advance steps
 * between them, and gain and lowpassHz combine the result up the parent chain. The Codec ties
 * scene fields to a mixer's snapshot when they load.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/Assets.h"

namespace engine {

using nlohmann::json;

// Twenty decibels are a factor of ten in amplitude: -20 dB gives 0.1 and 20 dB, the ceiling, gives
// 10. The floor returns exactly 0, where the formula would still leave 0.0001 at -80 dB.
float dbToGain(float db) {
    if (db <= kSilentDb) return 0.0f;
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

namespace {

// Reads a mixer file, failing with the JSON pointer of the fault.
class MixerReader {
public:
    explicit MixerReader(std::string file) : file_(std::move(file)) {}

    // Being noreturn, it lets callers go straight on to use a value after the check that guards
    // it.
    [[noreturn]] void fail(ContentError::Kind kind, const std::string& path,
                           const std::string& fault) const {
        throw ContentError(kind, file_, path, fault);
    }

    // A misspelt key is an error instead of a setting silently left at its default. The object
    // test comes first because callers look up keys in `j` right afterwards.
    void onlyKeys(const json& j, const std::string& path,
                  std::initializer_list<const char*> keys) const {
        if (!j.is_object())
            fail(ContentError::BadValue, path,
                 std::string("expected an object, found ") + j.type_name());
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const char* k) { return it.key() == k; }))
                fail(ContentError::UnknownName, path + "/" + pointerSegment(it.key()),
                     "unknown key");
    }

    float number(const json& j, const std::string& path, float lo, float hi,
                 const char* unit) const {
        if (!j.is_number())
            fail(ContentError::BadValue, path,
                 std::string("expected a number, found ") + j.type_name());
        const double v = j.get<double>();
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The test runs on the double, before narrowing to float.
        if (!(v >= lo && v <= hi)) {
            char range[96];
            std::snprintf(range, sizeof range, "expected %g to %g %s", static_cast<double>(lo),
                          static_cast<double>(hi), unit);
            fail(ContentError::BadValue, path, range);
        }
        return static_cast<float>(v);
    }

    // The reference points into `j`, so it is good only while that JSON value lives.
    const std::string& name(const json& j, const std::string& path) const {
        if (!j.is_string() || j.get_ref<const std::string&>().empty())
            fail(ContentError::BadValue, path, "expected a non-empty name");
        return j.get_ref<const std::string&>();
    }

    // {"volume": dB, "lowpass": Hz}, either optional, over `level`.
    void level(const json& j, const std::string& path, GroupLevel& level) const {
        onlyKeys(j, path, {"volume", "lowpass"});
        levelFields(j, path, level);
    }
    // Keys that are absent leave `level` as it was, which is how a snapshot keeps a group's
    // authored values. Group entries call this directly, since level() would refuse their "name"
    // and "parent" keys.
    void levelFields(const json& j, const std::string& path, GroupLevel& level) const {
        if (j.contains("volume"))
            level.volumeDb = number(j["volume"], path + "/volume", kSilentDb, kMaxDb, "dB");
        if (j.contains("lowpass"))
            level.lowpassHz = number(j["lowpass"], path + "/lowpass", 10.0f, kOpenLowpassHz, "Hz");
    }

private:
    std::string file_;
};

}  // namespace

std::unique_ptr<AudioMixer> AudioMixer::loadAsset(Assets& assets, const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    return fromJson(doc.root, path);
}

// The order of sections matters: exposed parameters and snapshots look up groups by name, and the
// default looks up a snapshot, so each must already be in place. Any fault throws, and the
// half-built mixer is freed.
std::unique_ptr<AudioMixer> AudioMixer::fromJson(const json& j, const std::string& file) {
    const MixerReader r(file);
    auto m = std::make_unique<AudioMixer>();
    m->file_ = file;
    r.onlyKeys(j, "", {"groups", "exposed", "snapshots", "defaultSnapshot"});

    // Groups: the first is the root; every other names an earlier one as parent,
    // so the tree has no loops by construction.
    if (!j.contains("groups")) r.fail(ContentError::BrokenInvariant, "", "missing \"groups\"");
    const json& groups = j["groups"];
    if (!groups.is_array() || groups.empty())
        r.fail(ContentError::BadValue, "/groups", "expected a non-empty list of groups");
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string path = "/groups/" + std::to_string(i);
        const json& g = groups[i];
        r.onlyKeys(g, path, {"name", "parent", "volume", "lowpass"});
        if (!g.contains("name")) r.fail(ContentError::BrokenInvariant, path, "missing \"name\"");
        Group group;
        group.name = r.name(g["name"], path + "/name");
        // Lookups return the first match, so a second group of the same name could never be
        // reached.
        if (m->groupIndex(group.name) >= 0)
            r.fail(ContentError::BrokenInvariant, path + "/name",
                   "a second group named " + inQuotes(group.name));
        if (i == 0 && g.contains("parent"))
            r.fail(ContentError::BrokenInvariant, path + "/parent",
                   "the first group is the root and has no parent");
        if (i > 0) {
            if (!g.contains("parent"))
                r.fail(ContentError::BrokenInvariant, path,
                       "missing \"parent\" (only the first group is the root)");
            const std::string& parent = r.name(g["parent"], path + "/parent");
            // The group is not in the list yet, so naming itself or a later group finds nothing
            // and fails. A parent's index is therefore smaller than its child's.
            group.parent = m->groupIndex(parent);
            if (group.parent < 0)
                r.fail(ContentError::UnknownName, path + "/parent",
                       "no earlier group named " + inQuotes(parent));
        }
        r.levelFields(g, path, group.level);
        m->groups_.push_back(std::move(group));
    }

    if (j.contains("exposed")) {
        const json& ex = j["exposed"];
        if (!ex.is_object())
            r.fail(ContentError::BadValue, "/exposed", "expected an object of parameter: group");
        for (auto it = ex.begin(); it != ex.end(); ++it) {
            const std::string path = "/exposed/" + pointerSegment(it.key());
            const std::string& group = r.name(it.value(), path);
            const int index = m->groupIndex(group);
            if (index < 0)
                r.fail(ContentError::UnknownName, path, "no group named " + inQuotes(group));
            // Several parameters may name the same group; ownLevel() adds them all.
            m->exposed_.push_back({it.key(), index});
        }
    }

    if (j.contains("snapshots")) {
        const json& snaps = j["snapshots"];
        if (!snaps.is_object())
            r.fail(ContentError::BadValue, "/snapshots", "expected an object of snapshot: levels");
        for (auto it = snaps.begin(); it != snaps.end(); ++it) {
            const std::string path = "/snapshots/" + pointerSegment(it.key());
            if (!it.value().is_object())
                r.fail(ContentError::BadValue, path, "expected an object of group: level");
            Snapshot s;
            s.name = it.key();
            // Starting from the authored levels keeps one entry per group, whatever the snapshot
            // names. If SFX is authored at -6 dB and the snapshot gives it only a lowpass of 800,
            // its entry is -6 dB at 800 Hz.
            for (const Group& g : m->groups_) s.levels.push_back(g.level);
            for (auto gi = it.value().begin(); gi != it.value().end(); ++gi) {
                const int index = m->groupIndex(gi.key());
                const std::string gpath = path + "/" + pointerSegment(gi.key());
                if (index < 0)
                    r.fail(ContentError::UnknownName, gpath,
                           "no group named " + inQuotes(gi.key()));
                r.level(gi.value(), gpath, s.levels[static_cast<size_t>(index)]);
            }
            m->snapshots_.push_back(std::move(s));
        }
    }

    if (j.contains("defaultSnapshot")) {
        const std::string& name = r.name(j["defaultSnapshot"], "/defaultSnapshot");
        m->defaultSnapshot_ = m->snapshotIndex(name);
        if (m->defaultSnapshot_ < 0)
            r.fail(ContentError::BrokenInvariant, "/defaultSnapshot",
                   "no snapshot named " + inQuotes(name));
    } else if (!m->snapshots_.empty()) {
        r.fail(ContentError::BrokenInvariant, "",
               "missing \"defaultSnapshot\" (the mix before any transition)");
    }
    return m;
}

// It has no snapshots, so defaultSnapshot() stays -1 and an instance starts from the groups' own
// levels.
std::unique_ptr<AudioMixer> AudioMixer::makeDefault() {
    return fromJson(json::parse(R"({
        "groups": [{"name": "Master"},
                   {"name": "SFX", "parent": "Master"},
                   {"name": "Music", "parent": "Master"}],
        "exposed": {"sfxVol": "SFX", "musicVol": "Music"}
    })"),
                    "(built-in mixer)");
}

// Also used while the mixer is being built, when it sees only the groups added so far.
int AudioMixer::groupIndex(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AudioMixer::snapshotIndex(std::string_view name) const {
    for (size_t i = 0; i < snapshots_.size(); ++i)
        if (snapshots_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AudioMixer::exposedIndex(std::string_view name) const {
    for (size_t i = 0; i < exposed_.size(); ++i)
        if (exposed_[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- instance

MixerInstance::MixerInstance(const AudioMixer& mixer) : mixer_(&mixer) {
    for (const auto& g : mixer.groups()) now_.push_back(g.level);
    if (mixer.defaultSnapshot() >= 0) {
        const auto& s = mixer.snapshots()[static_cast<size_t>(mixer.defaultSnapshot())];
        now_ = s.levels;
        target_ = s.name;
    }
    // All three lists hold one entry per group, which lets advance() index them together. Equal
    // ends and a zero duration mean no transition is under way.
    from_ = to_ = now_;
    // Parameters start at 0 dB, which adds nothing to a group's volume.
    params_.assign(mixer.exposed().size(), 0.0f);
}

bool MixerInstance::setFloat(std::string_view name, float db) {
    const int i = mixer_->exposedIndex(name);
    if (i < 0) return false;
    params_[static_cast<size_t>(i)] = std::clamp(db, kSilentDb, kMaxDb);
    ++revision_;
    return true;
}

bool MixerInstance::getFloat(std::string_view name, float* out) const {
    const int i = mixer_->exposedIndex(name);
    if (i < 0) return false;
    // A null `out` is allowed, for asking only whether the parameter exists.
    if (out) *out = params_[static_cast<size_t>(i)];
    return true;
}

bool MixerInstance::transitionTo(std::string_view snapshot, float seconds) {
    const int i = mixer_->snapshotIndex(snapshot);
    if (i < 0) return false;
    const auto& s = mixer_->snapshots()[static_cast<size_t>(i)];
    target_ = s.name;
    // Starting from the present mix, not the previous target, avoids a jump when a transition is
    // interrupted halfway.
    from_ = now_;
    to_ = s.levels;
    elapsed_ = 0;
    duration_ = std::max(0.0f, seconds);
    // With no duration transitioning() is false and advance() returns early, so the target must be
    // applied here.
    if (duration_ == 0) now_ = to_;
    ++revision_;
    return true;
}

void MixerInstance::advance(double realSeconds) {
    if (!transitioning()) return;
    elapsed_ += realSeconds;
    const float t = clamp01(static_cast<float>(elapsed_ / duration_));
    // Cutoffs must be above zero for the logarithm, which the reader's 10 Hz minimum ensures for
    // loaded mixers. Halfway from 22000 to 1375 Hz, four octaves, gives 5500 Hz.
    for (size_t g = 0; g < now_.size(); ++g) {
        now_[g].volumeDb = lerp(from_[g].volumeDb, to_[g].volumeDb, t);
        // Cutoffs move evenly in octaves, as the ear hears them.
        now_[g].lowpassHz =
            std::exp2(lerp(std::log2(from_[g].lowpassHz), std::log2(to_[g].lowpassHz), t));
    }
    // Copying the target removes the rounding left by the logarithms, so the mix ends exactly on
    // the snapshot.
    if (t >= 1) now_ = to_;
    ++revision_;
}

// Parameters are added on each call and never stored in `now_`, so they survive snapshot changes.
// The sum is clamped: -70 dB with a parameter at -20 dB gives -80 dB, which is silence.
GroupLevel MixerInstance::ownLevel(int group) const {
    GroupLevel level = now_[static_cast<size_t>(group)];
    for (size_t i = 0; i < params_.size(); ++i)
        if (mixer_->exposed()[i].group == group) level.volumeDb += params_[i];
    level.volumeDb = std::clamp(level.volumeDb, kSilentDb, kMaxDb);
    return level;
}

// Walks from the group to the root, whose parent of -1 ends the loop. Two levels at -20 dB
// multiply to 0.01, and one silent group on the way silences everything below it.
float MixerInstance::gain(int group) const {
    float g = 1;
    for (int at = group; at >= 0; at = mixer_->groups()[static_cast<size_t>(at)].parent)
        g *= dbToGain(ownLevel(at).volumeDb);
    return g;
}

// The lowest cutoff wins: with Master at 800 Hz and SFX at 5000 Hz, SFX is heard at 800 Hz.
float MixerInstance::lowpassHz(int group) const {
    float hz = kOpenLowpassHz;
    for (int at = group; at >= 0; at = mixer_->groups()[static_cast<size_t>(at)].parent)
        hz = std::min(hz, ownLevel(at).lowpassHz);
    return hz;
}

// ---------------------------------------------------------------- snapshot fields

void MixerSnapshotRef::transitionTo(World& world, float seconds) const {
    if (!mixer) return;
    // The change goes to this world's instance; the shared mixer asset stays const.
    audioOf(world).mixer(*mixer).transitionTo(name, seconds);
}

// `v` is written only once everything has been checked, so a failed load leaves it unchanged.
void Codec<MixerSnapshotRef>::load(MixerSnapshotRef& v, const json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected \"MIXER.json#SNAPSHOT\", found ") + j.type_name());
    const std::string text = j.get<std::string>();
    // Splitting at the last '#' lets the path contain one: "a#b.json#Paused" gives "a#b.json" and
    // "Paused".
    const size_t hash = text.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == text.size())
        c.fail(ContentError::BadValue, "expected \"MIXER.json#SNAPSHOT\", found " + inQuotes(text));
    const std::string path = text.substr(0, hash);
    const std::string name = text.substr(hash + 1);
    const AudioMixer* mixer = nullptr;
    try {
        mixer = &assetsFor(c)->get<AudioMixer>(path);
    } catch (const ContentError& e) {
        // Only the absence of the named mixer itself is reported against the scene field. Other
        // errors, such as a bad value inside the mixer, pass on with their own file and location.
        if (e.file() == path && e.kind() == ContentError::MissingFile)
            c.fail(ContentError::UnknownName, "unknown asset " + inQuotes(path));
        throw;
    }
    if (mixer->snapshotIndex(name) < 0)
        c.fail(ContentError::UnknownName,
               "mixer " + inQuotes(path) + " has no snapshot " + inQuotes(name));
    v.mixer = mixer;
    v.path = path;
    v.name = name;
}

// An empty reference is written as null, which load() turns back into an empty one.
json Codec<MixerSnapshotRef>::dump(const MixerSnapshotRef& v) {
    return v ? json(v.path + "#" + v.name) : json(nullptr);
}

}  // namespace engine
