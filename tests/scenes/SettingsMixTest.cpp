// What the settings do to the run's sound, heard through OpenAL Soft mixing
// the real "GamePlay" scene into memory: the music follows the music slider
// and the effects the effects slider, in dB, and the escape overlay's muffled
// snapshot takes the highs out of the mix. Each comparison plays the same
// stretch of sound twice (the music restarted, one effect played again), so
// the levels compare exactly.
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "game/GameTypes.h"
#include "game/audio/Soundbug.h"
#include "game/run/GameAttribute.h"
#include "game/settings/SettingsStore.h"
#include "game/track/PatternystemScrip.h"
#include "support/Fft.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerStep = kRate / 60;

double rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// Power of the left channel between two frequencies, from one FFT of the
// first 2^15 frames under a Hann window.
double bandPower(const std::vector<float>& stereo, double fromHz, double toHz) {
    const size_t n = 1 << 15;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n && 2 * i < stereo.size(); ++i)
        a[i] = stereo[2 * i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    testing_support::fft(a, false);
    double sum = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = double(k) * kRate / double(n);
        if (hz >= fromHz && hz < toHz) sum += std::norm(a[k]);
    }
    return sum;
}

class HeardRun {
public:
    HeardRun() {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        world = std::make_unique<engine::World>(engine::WorldConfig{3, prefs.get(), nullptr, &log});
        std::string error;
        auto backend = engine::OpenAlBackend::openLoopback(kRate, &error);
        if (!backend) {
            why = error;
            return;
        }
        al = backend.get();
        engine::audioOf(*world).setBackend(std::move(backend));
        world->loadSceneNow("GamePlay");
        auto* track = world->findFirst<game::PatternystemScrip>();
        for (int i = 0; i < 1200 && !(track->loadingComplete && bgm() && bgm()->isPlaying()); ++i)
            step();
        EXPECT_TRUE(bgm() && bgm()->isPlaying()) << "the music never started";
        // The runner stands still: no footsteps among the effects.
        game::GameAttribute::gameAttribute->pause = true;
        settings = world->findFirst<game::SettingsStore>();
    }
    engine::AudioSource* bgm() const {
        game::Soundbug* s = game::Soundbug::instance.get();
        return s ? s->bgmSound.get() : nullptr;
    }
    // One frame, its sound mixed; Escape pressed in it, or let go, if asked.
    enum class Esc { Leave, Press, Release };
    std::vector<float> step(Esc esc = Esc::Leave) {
        world->input().beginFrame();
        if (esc == Esc::Press) world->input().keyDown(engine::Key::Escape);
        if (esc == Esc::Release) world->input().keyUp(engine::Key::Escape);
        world->step(1.0 / 60);
        std::vector<float> out(size_t(kFramesPerStep) * 2);
        al->render(out.data(), kFramesPerStep);
        return out;
    }
    std::vector<float> listen(double seconds) {
        std::vector<float> all;
        for (int i = 0; i < int(seconds * 60); ++i) {
            const std::vector<float> f = step();
            all.insert(all.end(), f.begin(), f.end());
        }
        return all;
    }
    // The music from its start, at the sliders' levels now, for a while.
    std::vector<float> musicFromTheStart(double seconds) {
        bgm()->play();
        return listen(seconds);
    }
    void escape() {
        step(Esc::Press);
        step(Esc::Release);
    }
    std::vector<float> effect(const std::string& name) {
        game::Soundbug::instance->PlayingSound(name);
        return listen(0.3);
    }
    void levels(float effectsDb, float musicDb) {
        settings->effectsSlider->setValue(effectsDb);
        settings->musicSlider->setValue(musicDb);
    }

    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
    engine::OpenAlBackend* al = nullptr;
    game::SettingsStore* settings = nullptr;
    std::string why;
};

}  // namespace

TEST(SettingsMix, TheMusicFollowsTheMusicSliderAndTheEffectsTheEffectsSlider) {
    HeardRun r;
    ASSERT_TRUE(r.al) << r.why;
    ASSERT_TRUE(r.settings);
    struct Case {
        const char* what;
        float effectsDb, musicDb;
        bool music;    // else an effect is heard
        double ratio;  // to the same sound at 0 dB
    };
    const Case cases[] = {
        {"music at -20 dB", -80, -20, true, 0.1},
        {"music at -6 dB", -80, -6, true, 0.501},
        {"music off", -80, -80, true, 0},
        {"an effect at -20 dB", -20, -80, false, 0.1},
        {"an effect at -12 dB", -12, -80, false, 0.251},
        {"effects off", -80, -80, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hear = [&] { return c.music ? r.musicFromTheStart(1) : r.effect("GetCoin"); };
        r.levels(c.music ? -80 : 0, c.music ? 0 : -80);
        r.listen(0.2);  // what played before dies away
        const double full = rms(hear());
        ASSERT_GT(full, 0.005) << "nothing heard at 0 dB";
        r.levels(c.effectsDb, c.musicDb);
        r.listen(0.2);
        const double heard = rms(hear());
        EXPECT_NEAR(heard / full, c.ratio, 0.02 + 0.03 * c.ratio);
    }
}

TEST(SettingsMix, TheOverlaysMuffledSnapshotTakesTheHighsOutOfTheMusic) {
    HeardRun r;
    ASSERT_TRUE(r.al) << r.why;
    ASSERT_TRUE(r.settings);
    r.levels(-80, 0);
    game::GameAttribute::gameAttribute->pause = false;  // in play, so Escape reaches the overlay
    r.listen(0.2);
    const std::vector<float> clear = r.musicFromTheStart(1);
    r.escape();
    ASSERT_EQ(r.world->time().timeScale, 0);
    r.listen(0.1);  // the 0.01 s transition is long over
    const std::vector<float> muffled = r.musicFromTheStart(1);
    const double lowRatio = bandPower(muffled, 60, 300) / bandPower(clear, 60, 300);
    const double highRatio = bandPower(muffled, 3000, 12000) / bandPower(clear, 3000, 12000);
    EXPECT_GT(lowRatio, 0.05) << "the bass is still heard";
    EXPECT_LT(highRatio, 0.1 * lowRatio) << "the highs fall far more than the bass";

    r.escape();
    ASSERT_EQ(r.world->time().timeScale, 1);
    r.listen(0.1);
    const std::vector<float> again = r.musicFromTheStart(1);
    EXPECT_NEAR(bandPower(again, 3000, 12000) / bandPower(clear, 3000, 12000), 1, 0.05)
        << "the second Escape brings the highs back";
}
