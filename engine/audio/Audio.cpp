/*
 * Keeps the sounds of a world in step with its objects, standing between sources, mixers and the
 * backend. A play request finds or makes the source's entry, turns the source's fields into voice
 * settings, sends group levels that have changed, then starts a voice and stores its id in the
 * entry. After each frame those settings are computed afresh and sent again, so a moved or edited
 * source is heard without a call of its own. Mixers register on first use and get a block of
 * backend group ids. Levels must reach the backend before a voice that uses them starts.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/ContentError.h"
#include "engine/core/Object.h"
#include "engine/scene/Assets.h"

namespace engine {

Audio::Audio(World& world) : world_(world), backend_(std::make_unique<RecordingAudioBackend>()) {}

Audio::~Audio() = default;

Audio& audioOf(World& world) {
    if (auto* a = world.system<Audio>()) return *a;
    world.addSystem(std::make_unique<Audio>(world));
    return *world.system<Audio>();
}

// On failure the world keeps the backend it has, and no audio system is created just to report it.
bool useRealAudioDevice(World& world, const std::string& device) {
    std::string error;
    std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::open(device, &error);
    if (!backend) {
        world.log().write("audio: no sound device (" + error + "); playing silently");
        return false;
    }
    audioOf(world).setBackend(std::move(backend));
    return true;
}

// ---------------------------------------------------------------- backend

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend goes away here, so voice ids stored in the entries mean nothing from now on.
    // That is why one-shots are cleared below without being stopped.
    backend_ = std::move(backend);
    // The new backend has seen no group yet, so everything is sent, whatever the recorded
    // revisions say.
    pushLevels(true);
    backend_->setListener(listenerPose());
    for (SourceEntry& e : sources_) {
        e.oneShots.clear();
        const AudioSource* s = e.ref.get();
        if (!e.voice || !s || !s->clip) {
            e.voice = 0;
            continue;
        }
        // A start carries no playback position, so the clip begins again. A paused source is
        // started too and paused at once, which lets a later resume find a voice.
        e.voice = backend_->startVoice(startOf(*s->clip, VoiceKind::Source, settingsOf(*s, 1)));
        if (e.voice && e.paused) backend_->pauseVoice(e.voice, true);
    }
}

RecordingAudioBackend* Audio::recording() const {
    return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

// ---------------------------------------------------------------- mixers

Audio::MixerSlot& Audio::slotOf(const AudioMixer& asset) {
    // The returned slot lives in a vector and is only good until another mixer is added. The
    // instance sits behind a pointer, so references to it survive that growth.
    for (MixerSlot& m : mixers_)
        if (m.asset == &asset) return m;
    mixers_.push_back({&asset, std::make_unique<MixerInstance>(asset), nextGroup_});
    // Ids are handed out in consecutive blocks: if the first mixer has 3 groups it takes 0 to 2,
    // and the next mixer starts at 3.
    nextGroup_ += static_cast<int>(asset.groups().size());
    pushLevels(false);
    return mixers_.back();
}

MixerInstance& Audio::mixer(const AudioMixer& asset) {
    return *slotOf(asset).instance;
}

// The choice is made once and remembered. A main mixer file that fails to load is logged and
// replaced by the built-in mix, and is not tried again on the next call.
MixerInstance& Audio::mainMixer() {
    if (!mainMixer_) {
        if (world_.assets().fileExists(kMainMixerPath)) {
            try {
                mainMixer_ = &world_.assets().get<AudioMixer>(kMainMixerPath);
            } catch (const ContentError& e) {
                world_.log().write(std::string("audio: ") + e.what() +
                                   "; using the built-in mixer");
            }
        }
        if (!mainMixer_) {
            builtInMixer_ = AudioMixer::makeDefault();
            mainMixer_ = builtInMixer_.get();
        }
    }
    return mixer(*mainMixer_);
}

// Only the address is kept, so the asset must outlive its use here. Tracked sources that name no
// mixer move to the new one at the next afterFrame, when their group is looked up again.
void Audio::setMainMixer(const AudioMixer& asset) {
    mainMixer_ = &asset;
}

void Audio::setMasterGain(float gain) {
    gain = std::max(gain, 0.0f);
    if (gain == masterGain_) return;
    masterGain_ = gain;
    // The master gain is no part of a mixer's revision, so an ordinary push would skip mixers that
    // have not changed themselves.
    pushLevels(true);
}

// Sends each mixer's group levels, skipping those whose revision was already sent unless `all` is
// set. A group gain of 0.5 under a master gain of 0.5 goes out as 0.25, while the mixer instance
// keeps its 0.5.
void Audio::pushLevels(bool all) {
    for (MixerSlot& m : mixers_) {
        const MixerInstance& mix = *m.instance;
        if (!all && m.pushedRevision == mix.revision()) continue;
        m.pushedRevision = mix.revision();
        const auto& groups = m.asset->groups();
        for (size_t g = 0; g < groups.size(); ++g) {
            const int index = static_cast<int>(g);
            backend_->setGroupLevels(m.firstGroup + index, groups[g].name,
                                     {mix.gain(index) * masterGain_, mix.lowpassHz(index)});
        }
    }
}

// ---------------------------------------------------------------- sources

int Audio::groupOf(const AudioSource& source) {
    const AudioMixer& asset = source.mixer ? *source.mixer : mainMixer().mixer();
    // This may register the mixer and send its levels, so even computing settings can reach the
    // backend. An empty output means the mixer's group 0.
    MixerSlot& slot = slotOf(asset);
    if (source.output.empty()) return slot.firstGroup;
    const int g = asset.groupIndex(source.output);
    if (g >= 0) return slot.firstGroup + g;
    // Settings are computed every frame, so without this record a wrong name would be logged each
    // time. The key holds mixer and output, so several sources with the same mistake share one
    // line.
    const std::string key = asset.file() + "|" + source.output;
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        world_.log().write("audio: mixer " + asset.file() + " has no group \"" + source.output +
                           "\"; " + source.object().name() + " plays through " +
                           asset.groups()[0].name);
    }
    return slot.firstGroup;
}

VoiceSettings Audio::settingsOf(const AudioSource& s, float volumeScale) {
    VoiceSettings v;
    // A muted source keeps its voice running at volume 0, so unmuting picks it up further on. Only
    // the source's own volume is capped at 1: volume 0.5 with scale 3 gives 1.5.
    v.volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f);
    // The backend needs a speed above 0, so zero and negative pitches become 0.01.
    v.pitch = std::max(s.pitch, 0.01f);
    v.loop = s.loop;
    v.spatialBlend = clamp01(s.spatialBlend);
    v.position = s.object().position();
    v.group = groupOf(s);
    return v;
}

VoiceStart Audio::startOf(const AudioClip& clip, VoiceKind kind, const VoiceSettings& s) const {
    VoiceStart start;
    start.clip = &clip;
    start.kind = kind;
    start.settings = s;
    start.time = world_.time().time;
    start.unscaledTime = world_.time().unscaledTime;
    start.frame = world_.time().frameCount;
    return start;
}

Audio::SourceEntry* Audio::findEntry(const AudioSource& source) {
    for (SourceEntry& e : sources_)
        if (e.source == &source) return &e;
    return nullptr;
}

const Audio::SourceEntry* Audio::findEntry(const AudioSource& source) const {
    for (const SourceEntry& e : sources_)
        if (e.source == &source) return &e;
    return nullptr;
}

// The reference points into a vector, so it must not be kept across a call that adds or removes
// entries. The raw pointer serves to find the entry; the handle tells afterFrame when the source
// has been freed.
Audio::SourceEntry& Audio::entryOf(const AudioSource& source) {
    if (SourceEntry* e = findEntry(source)) return *e;
    SourceEntry e;
    e.source = &source;
    e.ref = const_cast<AudioSource*>(&source);
    sources_.push_back(std::move(e));
    return sources_.back();
}

void Audio::stopVoices(SourceEntry& e) {
    if (e.voice) backend_->stopVoice(e.voice);
    for (const auto& o : e.oneShots) backend_->stopVoice(o.voice);
    e.voice = 0;
    e.oneShots.clear();
    e.paused = false;
}

// Playing again restarts the clip, since the old voice is stopped first. Without a clip the entry
// just stays voiceless.
void Audio::play(AudioSource& source) {
    SourceEntry& e = entryOf(source);
    if (e.voice) backend_->stopVoice(e.voice);
    e.voice = 0;
    e.paused = false;
    if (!source.clip) return;
    // Settings come first because they may register a mixer. The push then delivers level changes
    // made since the last frame, so the voice does not start on old ones.
    const VoiceSettings s = settingsOf(source, 1);
    pushLevels(false);
    e.voice = backend_->startVoice(startOf(*source.clip, VoiceKind::Source, s));
}

void Audio::stop(AudioSource& source) {
    if (SourceEntry* e = findEntry(source)) stopVoices(*e);
}

void Audio::setPaused(AudioSource& source, bool paused) {
    SourceEntry* e = findEntry(source);
    if (!e || !e->voice || e->paused == paused) return;
    e->paused = paused;
    backend_->pauseVoice(e->voice, paused);
    for (const auto& o : e->oneShots) backend_->pauseVoice(o.voice, paused);
}

// The backend counts a paused voice as playing, so the pause flag is checked here as well.
// One-shots do not count.
bool Audio::isPlaying(const AudioSource& source) const {
    const SourceEntry* e = findEntry(source);
    return e && e->voice && !e->paused && backend_->voicePlaying(e->voice);
}

void Audio::playOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
    SourceEntry& e = entryOf(source);
    VoiceSettings s = settingsOf(source, volumeScale);
    s.loop = false;
    pushLevels(false);
    if (VoiceId v = backend_->startVoice(startOf(clip, VoiceKind::OneShot, s))) {
        // Room for a burst (a magnet's coins) from the first one-shot on.
        if (e.oneShots.capacity() < 32) e.oneShots.reserve(32);
        // The scale is stored because afterFrame rebuilds the volume from the source; without it
        // the one-shot would jump to the source's plain volume.
        e.oneShots.push_back({v, volumeScale});
    }
}

// The voice id is not kept: the sound stays at its point with its first settings, and the backend
// retires it when it ends.
void Audio::playAtPoint(const AudioClip& clip, const Vec3& position, float volume) {
    MixerInstance& main = mainMixer();
    const int sfx = main.mixer().groupIndex("SFX");
    VoiceSettings s;
    s.volume = std::max(volume, 0.0f);
    s.spatialBlend = 1;
    s.position = position;
    // A mixer without an "SFX" group gives -1, which becomes 0, its first group.
    s.group = slotOf(main.mixer()).firstGroup + std::max(sfx, 0);
    pushLevels(false);
    backend_->startVoice(startOf(clip, VoiceKind::OneShot, s));
}

void Audio::release(AudioSource& source) {
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].source == &source) {
            stopVoices(sources_[i]);
            sources_.erase(sources_.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
}

// ---------------------------------------------------------------- listener

void Audio::addListener(AudioListener& listener) {
    listeners_.emplace_back(&listener);
}

void Audio::removeListener(AudioListener& listener) {
    // Handles whose listener is already gone are swept out along with the one asked for.
    std::erase_if(listeners_,
                  [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

// The first active listener in order of registration wins, then the object tagged "MainCamera".
// The tag is searched only when the remembered camera is gone or inactive. With neither, the
// default pose at the origin is returned.
ListenerPose Audio::listenerPose() {
    const Object* hearer = nullptr;
    for (const auto& l : listeners_)
        if (l && l->isActiveAndEnabled()) {
            hearer = &l->object();
            break;
        }
    if (!hearer) {
        if (!camera_ || !camera_->activeInHierarchy()) camera_ = world_.findWithTag("MainCamera");
        hearer = camera_.get();
    }
    ListenerPose pose;
    if (hearer) {
        pose.position = hearer->position();
        pose.forward = hearer->forward();
        pose.up = hearer->up();
    }
    return pose;
}

// ---------------------------------------------------------------- frame

void Audio::afterFrame(World& world) {
    const double realSeconds = world.time().unscaledDeltaTime;
    // 1. Mixer transitions run in real time, also while game time is frozen.
    for (MixerSlot& m : mixers_) m.instance->advance(realSeconds);
    pushLevels(false);
    // 2. The listener, then every source, follow their objects.
    backend_->setListener(listenerPose());
    // The index moves on only when an entry stays, because erasing shifts the next one into its
    // place.
    for (size_t i = 0; i < sources_.size();) {
        SourceEntry& e = sources_[i];
        const AudioSource* s = e.ref.get();
        if (!s) {  // freed without being disabled
            stopVoices(e);
            sources_.erase(sources_.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        // Ended voices are forgotten before the updates, so no settings go to an id that has
        // finished.
        if (e.voice && !backend_->voicePlaying(e.voice)) e.voice = 0;
        std::erase_if(e.oneShots, [&](const auto& o) { return !backend_->voicePlaying(o.voice); });
        if (e.voice) backend_->updateVoice(e.voice, settingsOf(*s, 1));
        for (const auto& o : e.oneShots) {
            VoiceSettings settings = settingsOf(*s, o.volumeScale);
            // settingsOf copies the source's loop flag, which would make a one-shot of a looping
            // source repeat.
            settings.loop = false;
            backend_->updateVoice(o.voice, settings);
        }
        ++i;
    }
    // 3. Streams refill and ended voices retire.
    backend_->advance(realSeconds);
}

}  // namespace engine
