/*
 * Plays voices through OpenAL sources drawn from a pool of at most kMaxVoices, either on a sound
 * device or into memory. Impl owns the device, the context, the sources, the buffers and the list
 * of live voices; methods that change voices first make its context current. startVoice() takes a
 * source, attaches or streams the clip, applies the settings and plays. After that advance() has
 * to be called regularly, because it refills the stream queues and releases the voices that have
 * finished. Group levels and the listener's pose are stored, since apply() and placeVoice()
 * compute from them on later changes.
 */
#include "engine/audio/OpenAlBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "engine/audio/AudioClip.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// The mix uses direct filters only; without effect sends each of the
// library's preallocated voices is smaller (0.8 MB less in all).
const ALCint kNoSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

// The whole queue has to outlast the longest gap between two advance() calls; otherwise the source
// runs dry and the sound breaks off until the next call.
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamFrames = 8192;  // per buffer: 4 x 8192 frames is 0.7 s at 44.1 kHz
// With a rolloff of 1 the clamped inverse model gives a gain of 1/distance between these two
// limits: 1 at 1 unit or nearer, 0.1 at 10 units, and 0.002 at 500 units and beyond.
constexpr float kReferenceDistance = 1.0f;
constexpr float kMaxDistance = 500.0f;
constexpr float kEfxReferenceHz = 5000.0f;  // where EFX's low-pass sets its GAINHF

// While a device is being opened, what the sound libraries print on the
// standard error (ALSA's and OpenAL's complaints that there is no card) goes
// nowhere: the backend says in one line of its own what came of it.
class QuietLibraries {
public:
    // Descriptor 2 belongs to the whole process, so whatever other threads print on it during this
    // object's life is lost too.
    QuietLibraries() {
        // OpenAL Soft's own log, unless the user asked for it.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
#if defined(__unix__) || defined(__APPLE__)
        // Text already buffered must reach the real standard error before the descriptor is
        // switched.
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
#endif
    }
    ~QuietLibraries() {
#if defined(__unix__) || defined(__APPLE__)
        // Flushed while descriptor 2 still points at /dev/null, so that what the libraries left in
        // the buffer does not appear after the switch back.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
#endif
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;

private:
    // The duplicate of the real standard error, owned by this object; -1 means there is nothing to
    // restore.
    int saved_ = -1;
};

// Our world is left-handed (z forward); OpenAL's is right-handed (-z forward).
void toAl(const Vec3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// One sound in progress. It holds its source until release() hands that back to the pool. The clip
// is not owned and is read at each refill, so it must outlive a streamed voice. The stream and its
// buffers are used for streamed clips only; a null stream marks a voice that plays a shared clip
// buffer.
struct Voice {
    VoiceId id = 0;
    ALuint source = 0;
    const AudioClip* clip = nullptr;
    VoiceKind kind = VoiceKind::OneShot;
    VoiceSettings settings;
    std::unique_ptr<ClipStream> stream;
    std::array<ALuint, kStreamBuffers> buffers{};
    // Set by fill() once the clip has run out; from then on advance() takes played buffers off the
    // queue without putting them back, and the queue drains.
    bool streamEnded = false;
    bool paused = false;
};

}  // namespace

float lowpassGainHf(float cutoffHz) {
    if (cutoffHz >= kOpenLowpassHz) return 1.0f;
    auto response = [](float hz) {
        const float r = kEfxReferenceHz / std::max(hz, 1.0f);
        return 1.0f / std::sqrt(1.0f + r * r);
    };
    return std::clamp(response(cutoffHz) / response(kOpenLowpassHz), 0.0f, 1.0f);
}

struct OpenAlBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool efx = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    ALuint filter = 0;
    std::unordered_map<uint64_t, ALuint> clipBuffers;  // by clip serial
    // Stopped sources kept for reuse; sourceCount counts those in use as well as these.
    std::vector<ALuint> freeSources;
    int sourceCount = 0;
    std::vector<Voice> voices;  // in start order
    std::unordered_map<int, GroupLevels> groups;
    ListenerPose listener;
    VoiceId nextId = 1;
    std::vector<int16_t> scratch;

    // Several worlds (tests) may each hold a backend; calls go to this one's context.
    void current() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Also cleans up after a failed open, when there may be a device without a context, or
    // neither. Otherwise the order matters: releasing the voices moves their sources to
    // freeSources, the sources go before the clip buffers because OpenAL refuses to delete a
    // buffer still attached to a source, and the context must be gone before its device can close.
    ~Impl() {
        if (!context) {
            if (device) alcCloseDevice(device);
            return;
        }
        current();
        while (!voices.empty()) release(voices.size() - 1);
        for (ALuint s : freeSources) alDeleteSources(1, &s);
        for (auto& [serial, b] : clipBuffers) alDeleteBuffers(1, &b);
        if (filter) alDeleteFilters(1, &filter);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    // Makes the context; false (with the reason) when the device refuses.
    bool start(const ALCint* attributes, std::string* error) {
        context = alcCreateContext(device, attributes);
        if (!context) {
            *error = "the sound device refused a context";
            return false;
        }
        // The distance model and the filter calls below act on whichever context is current.
        current();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
        if (efx) {
            // Clears any earlier error, so the check below speaks for the filter calls alone. If
            // they fail the backend still starts, only without low-pass filtering.
            alGetError();
            alGenFilters(1, &filter);
            alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            if (alGetError() != AL_NO_ERROR) {
                if (filter) alDeleteFilters(1, &filter);
                filter = 0;
                efx = false;
            }
        }
        return true;
    }

    Voice* find(VoiceId id) {
        for (Voice& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }
    const Voice* find(VoiceId id) const {
        for (const Voice& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }

    GroupLevels levelsOf(int group) const {
        auto it = groups.find(group);
        return it == groups.end() ? GroupLevels{} : it->second;
    }

    // Uploads a clip's samples at its first use and shares that buffer among all later voices of
    // the clip. The buffers stay until the backend is destroyed.
    ALuint clipBuffer(const AudioClip& clip) {
        if (auto it = clipBuffers.find(clip.serial()); it != clipBuffers.end()) return it->second;
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(
            b, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip.samples().data(),
            static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
        clipBuffers.emplace(clip.serial(), b);
        return b;
    }

    // A free source, or the oldest one-shot's; 0 when every voice is a source's.
    ALuint takeSource() {
        if (!freeSources.empty()) {
            const ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        // Sources are created on demand and then recycled. When the library refuses one before the
        // limit is reached, control falls through to taking over a one-shot.
        if (sourceCount < kMaxVoices) {
            alGetError();
            ALuint s = 0;
            alGenSources(1, &s);
            if (alGetError() == AL_NO_ERROR) {
                ++sourceCount;
                return s;
            }
        }
        // The voices are in start order, so the first one-shot found is the oldest. Its release
        // puts a source in freeSources, so the recursive call returns at once.
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].kind == VoiceKind::OneShot) {
                release(i);
                return takeSource();
            }
        return 0;
    }

    // Ends a voice and returns its source to the pool. The source is stopped first because its
    // buffers can't be detached while it plays, and detaching them is what allows the stream's
    // buffers to be deleted. The erase keeps start order but shifts later voices down, so
    // pointers, references and indexes to them no longer hold.
    void release(size_t index) {
        Voice& v = voices[index];
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        if (v.stream) alDeleteBuffers(kStreamBuffers, v.buffers.data());
        freeSources.push_back(v.source);
        voices.erase(voices.begin() + static_cast<ptrdiff_t>(index));
    }

    // Fills one stream buffer; false when the clip has nothing more to give.
    bool fill(Voice& v, ALuint buffer) {
        const size_t channels = static_cast<size_t>(v.clip->channels());
        scratch.resize(kStreamFrames * channels);
        size_t got = 0;
        bool justRewound = false;
        // A read may fall short, so this repeats until the buffer is full. For a looping clip of
        // 10000 frames whose reads come back whole, the second buffer gets the last 1808 frames,
        // then 6384 from the start, and the seam is not heard as a gap.
        while (got < kStreamFrames) {
            const size_t n = v.stream->read(scratch.data() + got * channels, kStreamFrames - got);
            got += n;
            // A loop goes back to the start, unless the start gives nothing either.
            if (got == kStreamFrames || !v.settings.loop || (n == 0 && justRewound)) break;
            v.stream->rewind();
            justRewound = true;
        }
        if (got == 0) {
            v.streamEnded = true;
            return false;
        }
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, scratch.data(),
                     static_cast<ALsizei>(got * channels * sizeof(int16_t)), v.clip->sampleRate());
        // A partly filled buffer is still played: it is the clip's tail, and nothing follows it.
        if (got < kStreamFrames) v.streamEnded = true;
        return true;
    }

    // Turns spatialBlend into a position. With the listener at x = 10, the sound at x = 20 and a
    // blend of 0.5, the source sits at x = 15, so both the distance and its fall-off shrink.
    void placeVoice(const Voice& v) {
        const float blend = clamp01(v.settings.spatialBlend);
        float p[3];
        // Fully 2D: a source at the origin relative to the listener has no direction or fall-off,
        // and stays right however the listener moves.
        if (blend <= 0) {
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0, 0, 0);
            return;
        }
        // Between 2D and 3D: the sound is drawn toward the listener.
        toAl(listener.position + (v.settings.position - listener.position) * blend, p);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(v.source, AL_POSITION, p);
    }

    // Pushes all of a voice's settings, combined with its group's levels, to its source. It can be
    // called again at any time while the voice lives, and has to be after either of them changes.
    void apply(const Voice& v) {
        const GroupLevels g = levelsOf(v.settings.group);
        alSourcef(v.source, AL_GAIN, std::max(0.0f, v.settings.volume * g.gain));
        // A zero or negative pitch becomes a very slow one, so the sound still moves forward and
        // comes to an end.
        alSourcef(v.source, AL_PITCH, std::max(v.settings.pitch, 0.01f));
        // Streams loop inside fill() instead. OpenAL's own looping would repeat the queued buffers
        // and never report them as processed, so they would never be refilled.
        if (!v.stream) alSourcei(v.source, AL_LOOPING, v.settings.loop ? AL_TRUE : AL_FALSE);
        placeVoice(v);
        if (efx) {
            const float hf = lowpassGainHf(g.lowpassHz);
            if (hf < 1.0f) {
                // The source copies the filter's values when it is attached.
                alFilterf(filter, AL_LOWPASS_GAIN, 1.0f);
                alFilterf(filter, AL_LOWPASS_GAINHF, hf);
                alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
            } else {
                alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
            }
        }
    }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(const std::string& device, std::string* error) {
    auto impl = std::make_unique<Impl>();
    {
        const QuietLibraries quiet;
        impl->device = alcOpenDevice(device.empty() ? nullptr : device.c_str());
        // If the context is refused, start() has already written the reason; a null device gets
        // its message below, once standard error is back.
        if (impl->device && !impl->start(kNoSends, error)) return nullptr;
    }
    if (!impl->device) {
        *error = device.empty() ? "the default device cannot be opened"
                                : "the device \"" + device + "\" cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::openLoopback(int sampleRate, std::string* error) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        *error = "OpenAL has no loopback device";
        return nullptr;
    }
    // The loopback functions belong to an extension, so they are looked up at run time and either
    // may come back null.
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = openLoop ? openLoop(nullptr) : nullptr;
    if (!impl->device || !impl->renderSamples) {
        *error = "the loopback device cannot be opened";
        return nullptr;
    }
    impl->loopback = true;
    // The format must match what render() is given: interleaved stereo floats. The list is pairs
    // of attribute and value, closed by the single 0 added last.
    std::vector<ALCint> attributes = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate};
#ifdef ALC_HRTF_SOFT
    // Plain panning, so what is rendered does not depend on the machine's HRTF setting.
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#endif
    attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
    attributes.push_back(0);
    if (!impl->start(attributes.data(), error)) return nullptr;
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

void OpenAlBackend::render(float* out, int frames) {
    // On a real device this does nothing and leaves the output untouched, as renderSamples is only
    // set for loopback.
    if (!impl_->loopback) return;
    impl_->current();
    impl_->renderSamples(impl_->device, out, frames);
}

bool OpenAlBackend::loopback() const {
    return impl_->loopback;
}
bool OpenAlBackend::hasEfx() const {
    return impl_->efx;
}

std::string OpenAlBackend::deviceName() const {
    const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

void OpenAlBackend::setGroupLevels(int group, const std::string&, const GroupLevels& levels) {
    impl_->current();
    impl_->groups[group] = levels;
    // Voices already sounding follow the new levels at once; later ones pick them up from the map
    // in apply().
    for (const Voice& v : impl_->voices)
        if (v.settings.group == group) impl_->apply(v);
}

void OpenAlBackend::setListener(const ListenerPose& pose) {
    impl_->current();
    impl_->listener = pose;
    float p[3], orientation[6];
    toAl(pose.position, p);
    toAl(pose.forward, orientation);
    toAl(pose.up, orientation + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
    // Only partly blended voices depend on the listener in world space. At 0 they are relative to
    // it, and at 1 they sit at their own position.
    for (const Voice& v : impl_->voices)
        if (v.settings.spatialBlend > 0 && v.settings.spatialBlend < 1) impl_->placeVoice(v);
}

VoiceId OpenAlBackend::startVoice(const VoiceStart& start) {
    Impl& m = *impl_;
    m.current();
    const ALuint source = m.takeSource();
    // No free source and no one-shot to take over. Ids start at 1, so 0 can mean that no voice was
    // started.
    if (!source) return 0;
    Voice v;
    v.id = m.nextId++;
    v.source = source;
    v.clip = start.clip;
    v.kind = start.kind;
    v.settings = start.settings;
    // A recycled source still carries its last voice's state, so these are set for each start.
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (start.clip->streamed()) {
        v.stream = start.clip->openStream();
        alGenBuffers(kStreamBuffers, v.buffers.data());
        // A short clip may fill fewer buffers than there are; the rest stay unqueued and are
        // deleted with the voice.
        for (ALuint b : v.buffers) {
            if (!m.fill(v, b)) break;
            alSourceQueueBuffers(source, 1, &b);
        }
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(m.clipBuffer(*start.clip)));
    }
    // Applied before playing, so the first samples mixed already have the right gain, pitch,
    // filter and place.
    m.apply(v);
    alSourcePlay(source);
    m.voices.push_back(std::move(v));
    return m.voices.back().id;
}

void OpenAlBackend::updateVoice(VoiceId voice, const VoiceSettings& settings) {
    impl_->current();
    if (Voice* v = impl_->find(voice)) {
        v->settings = settings;
        impl_->apply(*v);
    }
}

void OpenAlBackend::pauseVoice(VoiceId voice, bool paused) {
    impl_->current();
    Voice* v = impl_->find(voice);
    // The check against the stored state matters: alSourcePlay on a source that is already playing
    // would start it again from the beginning.
    if (!v || v->paused == paused) return;
    v->paused = paused;
    if (paused)
        alSourcePause(v->source);
    else
        alSourcePlay(v->source);
}

void OpenAlBackend::stopVoice(VoiceId voice) {
    impl_->current();
    for (size_t i = 0; i < impl_->voices.size(); ++i)
        if (impl_->voices[i].id == voice) {
            impl_->release(i);
            return;
        }
}

bool OpenAlBackend::voicePlaying(VoiceId voice) const {
    return impl_->find(voice) != nullptr;
}

// Ignores the time passed in and asks OpenAL how far each source has come. A voice ends when its
// source has stopped and it is not paused.
void OpenAlBackend::advance(double) {
    Impl& m = *impl_;
    m.current();
    for (size_t i = 0; i < m.voices.size();) {
        Voice& v = m.voices[i];
        ALint state = AL_STOPPED;
        if (v.stream) {
            // Refill what has been played.
            ALint processed = 0;
            alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
            // Processed buffers come off the front of the queue in playing order, and refilled
            // ones join the back, so the clip's order is kept.
            while (processed-- > 0) {
                ALuint b = 0;
                alSourceUnqueueBuffers(v.source, 1, &b);
                if (!v.streamEnded && m.fill(v, b)) alSourceQueueBuffers(v.source, 1, &b);
            }
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            ALint queued = 0;
            alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
            // Stopped with buffers still queued means an underrun, not the end. At the true end
            // the queue is empty, the state stays stopped and the voice is released below.
            if (state == AL_STOPPED && queued > 0 && !v.paused) {
                alSourcePlay(v.source);  // ran dry between frames: go on
                state = AL_PLAYING;
            }
        } else {
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        }
        // Releasing moves the next voice into index i, so i advances only when this one stays.
        if (state == AL_STOPPED && !v.paused)
            m.release(i);
        else
            ++i;
    }
}

}  // namespace engine
