// What a scripted run actually sounds like: the real "GamePlay" scene played
// through OpenAL Soft's file-writing backend, which mixes in real time into a
// WAV file. The loading runs fast; from the moment the music starts the
// frames keep real time, and the runner changes lane, jumps and rolls. The
// recording must be silent until the music, then hold the music and each
// effect, found by correlation against the generated clips, in the order they
// were played.
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Assets.h"
#include "game/audio/Soundbug.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"
#include "support/Fft.h"
#include "support/Run.h"

namespace {

constexpr int kRate = 44100;

// A WAV file as mono floats (channels averaged): 16-bit PCM, plain or
// WAVE_FORMAT_EXTENSIBLE. The wave writer may leave its sizes unpatched if it
// was cut short, so the data runs to the end of the file.
struct Sound {
    int rate = 0;
    std::vector<float> samples;

    static Sound read(const std::string& file, std::string* why) {
        std::ifstream in(file, std::ios::binary);
        const std::string b{std::istreambuf_iterator<char>(in), {}};
        Sound s;
        auto u16 = [&](size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
        auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
        if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
            *why = file + ": not a WAVE file";
            return s;
        }
        int channels = 0, bits = 0, format = 0;
        for (size_t at = 12; at + 8 <= b.size();) {
            const std::string id = b.substr(at, 4);
            const uint32_t size = u32(at + 4);
            const size_t body = at + 8;
            if (id == "fmt ") {
                format = u16(body);
                channels = u16(body + 2);
                s.rate = int(u32(body + 4));
                bits = u16(body + 14);
                if (format == 0xFFFE) format = u16(body + 24);  // the sub-format's first two bytes
            } else if (id == "data") {
                if (format != 1 || bits != 16 || channels < 1) {
                    *why = file + ": not 16-bit PCM";
                    return s;
                }
                const size_t end = size == 0 || body + size > b.size() ? b.size() : body + size;
                const size_t frames = (end - body) / (2 * size_t(channels));
                s.samples.resize(frames);
                for (size_t f = 0; f < frames; ++f) {
                    float sum = 0;
                    for (int c = 0; c < channels; ++c)
                        sum += float(int16_t(u16(body + (f * channels + c) * 2))) / 32768.0f;
                    s.samples[f] = sum / float(channels);
                }
                return s;
            }
            at = body + size + (size & 1);
        }
        *why = file + ": no data";
        return s;
    }
};

std::vector<float> resampled(const Sound& s, int rate) {
    if (s.rate == rate) return s.samples;
    const double step = double(s.rate) / rate;
    std::vector<float> out(size_t(double(s.samples.size()) / step));
    for (size_t i = 0; i < out.size(); ++i) {
        const double at = double(i) * step;
        const size_t k = size_t(at);
        const double f = at - double(k);
        const float a = s.samples[k], b = k + 1 < s.samples.size() ? s.samples[k + 1] : a;
        out[i] = float(a + (b - a) * f);
    }
    return out;
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

using testing_support::fft;

struct Match {
    size_t at = 0;     // sample where the clip begins in the recording
    double score = 0;  // normalised correlation, 1 for the clip alone
};

// Where the clip sounds in the recording, by normalised cross-correlation.
Match find(const std::vector<float>& x, const std::vector<float>& clip) {
    Match best;
    if (clip.empty() || x.size() < clip.size()) return best;
    size_t n = 1;
    while (n < x.size() + clip.size()) n <<= 1;
    std::vector<std::complex<double>> X(n), C(n);
    for (size_t i = 0; i < x.size(); ++i) X[i] = x[i];
    for (size_t i = 0; i < clip.size(); ++i) C[i] = clip[i];
    fft(X, false);
    fft(C, false);
    for (size_t i = 0; i < n; ++i) X[i] *= std::conj(C[i]);
    fft(X, true);
    double clipEnergy = 0;
    for (float v : clip) clipEnergy += double(v) * v;
    std::vector<double> prefix(x.size() + 1, 0);
    for (size_t i = 0; i < x.size(); ++i) prefix[i + 1] = prefix[i] + double(x[i]) * x[i];
    for (size_t lag = 0; lag + clip.size() <= x.size(); ++lag) {
        const double windowEnergy = prefix[lag + clip.size()] - prefix[lag];
        if (windowEnergy < 1e-6) continue;  // silence matches nothing
        const double score = X[lag].real() / std::sqrt(clipEnergy * windowEnergy);
        if (score > best.score) best = {lag, score};
    }
    return best;
}

std::vector<float> clipOf(const std::string& name) {
    std::string why;
    const Sound s =
        Sound::read(std::string(LR_GENERATED_ASSETS_DIR) + "/audio/gen/" + name + ".wav", &why);
    EXPECT_TRUE(why.empty()) << why;
    return resampled(s, kRate);
}

// Points OpenAL Soft at the wave writer for this test, and back after.
class WaveDevice {
public:
    explicit WaveDevice(const testing_support::TempDir& dir) : wav(dir.file("mix.wav")) {
        dir.write("alsoft.conf",
                  "[general]\ndrivers = wave\nfrequency = " + std::to_string(kRate) +
                      "\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " + wav + "\n");
        if (const char* d = std::getenv("ALSOFT_DRIVERS")) oldDrivers_ = d;
        unsetenv("ALSOFT_DRIVERS");
        setenv("ALSOFT_CONF", dir.file("alsoft.conf").c_str(), 1);
    }
    ~WaveDevice() {
        unsetenv("ALSOFT_CONF");
        if (!oldDrivers_.empty()) setenv("ALSOFT_DRIVERS", oldDrivers_.c_str(), 1);
    }
    const std::string wav;

private:
    std::string oldDrivers_;
};

TEST(AudioRecord, AScriptedRunIsSilentUntilTheMusicThenHoldsMusicAndEffectsInOrder) {
    testing_support::TempDir dir;
    WaveDevice device(dir);
    {
        engine::Assets assets(std::string(LR_SOURCE_DIR) + "/assets");
        auto prefs = engine::makeMemoryPrefStore();
        engine::WorldConfig c;
        c.assets = &assets;
        c.prefs = prefs.get();
        engine::World world(c);
        engine::renderWorldOf(world);
        world.loadSceneNow("GamePlay");
        std::string error;
        auto backend = engine::OpenAlBackend::open("", &error);
        ASSERT_TRUE(backend) << error;
        ASSERT_TRUE(std::filesystem::exists(device.wav))
            << "not the wave writer: " << backend->deviceName();
        engine::audioOf(world).setBackend(std::move(backend));

        constexpr double kDt = 1.0 / 60;
        auto step = [&](engine::Key press = engine::Key::None) {
            engine::Input& in = world.input();
            in.beginFrame();
            if (press != engine::Key::None) in.keyDown(press);
            world.step(kDt);
            if (press != engine::Key::None) {
                in.beginFrame();
                in.keyUp(press);
                world.step(kDt);
            }
        };
        auto musicOn = [] {
            const game::Soundbug* s = game::Soundbug::instance.get();
            return s && s->bgmSound && s->bgmSound->isPlaying();
        };
        auto built = [] {
            const game::PatternystemScrip* t = game::PatternystemScrip::instance.get();
            return t && t->loadingPercent >= 100;
        };
        // The pools are built as fast as it goes; the second before loading
        // completes runs in real time, and nothing may sound in it.
        for (int i = 0; i < 3000 && !built(); ++i) step();
        ASSERT_TRUE(built());
        auto due = std::chrono::steady_clock::now();
        for (int i = 0; i < 300 && !musicOn(); ++i) {
            step();
            std::this_thread::sleep_until(due += std::chrono::microseconds(16667));
        }
        ASSERT_TRUE(musicOn()) << "the music never started";
        // Then the run: lane change, jump, roll.
        const struct {
            int frame;
            engine::Key key;
        } script[] = {{40, engine::Key::Left}, {85, engine::Key::Up}, {150, engine::Key::Down}};
        for (int f = 0; f < 200; ++f) {
            engine::Key press = engine::Key::None;
            for (const auto& s : script)
                if (s.frame == f) press = s.key;
            step(press);
            due += std::chrono::microseconds(press == engine::Key::None ? 16667 : 33333);
            std::this_thread::sleep_until(due);
        }
        ASSERT_TRUE(game::ControlleScrip::instace) << "no runner";
    }  // the device closes and the writer finishes the file

    std::string why;
    const Sound mix = Sound::read(device.wav, &why);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_EQ(mix.rate, kRate);
    const std::vector<float>& x = mix.samples;
    ASSERT_GT(x.size(), size_t(kRate * 3)) << "recorded less than the run";

    // The music: its opening is found where it started, after silence.
    std::vector<float> music = clipOf("Music");
    music.resize(std::min(music.size(), size_t(kRate)));
    const Match m = find(x, music);
    EXPECT_GT(m.score, 0.6) << "the music's opening is not in the recording";
    ASSERT_GT(m.at, size_t(kRate / 2)) << "the music started with the recording";
    EXPECT_LT(rms(x, 0, m.at - kRate / 20), 1e-4) << "sound before the music";
    EXPECT_GT(rms(x, x.size() - kRate, x.size()), 0.01) << "the music stopped";

    // Each effect after the music, in the order played.
    size_t last = m.at;
    for (const char* name : {"Step", "Jump", "Roll"}) {
        const Match e = find(x, clipOf(name));
        EXPECT_GT(e.score, 0.4) << name << " is not in the recording";
        EXPECT_GT(e.at, last) << name << " out of order";
        last = e.at;
    }
}

}  // namespace
