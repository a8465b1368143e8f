// The sound synthesis tool: its building blocks, the score language, the
// game's sounds it makes, and the files the build writes with it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>

#include "AudioFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"
#include "tools/sfx/Sounds.h"
#include "tools/sfx/Synth.h"

using audiotest::powerAt;

namespace {

// Checks sound synthesis from the bottom up: oscillators, envelopes and filters by pitch, power
// and level, then scores as timed notes, then finished sounds by length, loudness and brightness,
// and last the command-line tool run as a process. Finished sounds come through rendered(), which
// keeps them for the whole run, so tests share one buffer for each name. Rendering has to be
// repeatable, because fresh renders, written files and the build's files are compared with those
// buffers sample for sample.
constexpr int kRate = 22050;

std::vector<float> oscillate(sfx::Wave wave, double duty, double hz, size_t n, uint32_t seed = 1) {
    // One oscillator makes the whole buffer because its phase or noise state carries over from
    // sample to sample; the pitch is passed anew each time.
    sfx::Oscillator osc(wave, duty, seed);
    std::vector<float> out(n);
    for (float& s : out) s = osc.next(hz, kRate);
    return out;
}

double mean(const std::vector<float>& x) {
    // Needs at least one sample, since the sum is divided by the size.
    return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

// Times the signal crosses zero going up in [from, to).
int upCrossings(const std::vector<float>& x, size_t from, size_t to) {
    int n = 0;
    // A rise needs a negative sample before it, so a wave that starts at 0 does not count its
    // first cycle. That is why callers allow a count to be one off.
    for (size_t i = from + 1; i < to; ++i) n += x[i - 1] < 0 && x[i] >= 0;
    return n;
}

// The largest jump between neighbours in [from, to); 0 when the range holds fewer than two
// samples.
double largestStep(const std::vector<float>& x, size_t from, size_t to) {
    double step = 0;
    for (size_t i = from + 1; i < to; ++i)
        step = std::max(step, static_cast<double>(std::abs(x[i] - x[i - 1])));
    return step;
}

// The step from the last sample back to the first, against the largest step
// within `seconds` on either side of the join.
void expectSeamless(const sfx::Buffer& loop, double seconds) {
    const std::vector<float>& s = loop.samples;
    const size_t near = loop.framesFor(seconds);
    // Keeps the windows at the two ends from overlapping.
    ASSERT_GT(s.size(), 2 * near);
    const double join = std::abs(s.front() - s.back());
    const double around =
        std::max(largestStep(s, s.size() - near, s.size()), largestStep(s, 0, near));
    // Without this a loop that is silent around its join would pass the next check as 0 <= 0.
    EXPECT_GT(around, 0.0);
    EXPECT_LE(join, 1.5 * around) << "a click where the loop starts over";
}

// Every sample of a clip, read through its stream when it is streamed.
std::vector<int16_t> pcmOf(const engine::AudioClip& clip) {
    if (!clip.streamed()) return clip.samples();
    const size_t channels = static_cast<size_t>(clip.channels());
    // Asks for one frame more than the clip claims, so a stream that runs too long shows up as
    // extra samples. read() returns frames, and the resize cuts the buffer to what really came.
    std::vector<int16_t> all((clip.frames() + 1) * channels);
    all.resize(clip.openStream()->read(all.data(), clip.frames() + 1) * channels);
    return all;
}

// Renders a sound on first use and keeps it. A std::map never moves its entries, so a reference
// stays good while later calls add other sounds. An unknown name throws, as there is no buffer to
// refer to.
const sfx::Buffer& rendered(const std::string& name) {
    static std::map<std::string, sfx::Buffer> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const sfx::Sound* sound = sfx::findSound(name);
        if (!sound) throw std::invalid_argument("no sound " + name);
        it = cache.emplace(name, sound->render()).first;
    }
    return it->second;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, which the caller's size check
    // catches.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number from its last byte back: 44 AC gives AC, then AC44, which is 44100.
// The cast to uint8_t stops a byte of 80 or more from being sign-extended where char is signed.
// The caller must make sure that the bytes exist.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

// ---- building blocks -------------------------------------------------------

TEST(SfxSynth, WavesSitAtTheirPitchWithoutDc) {
    // The narrow pulse is the hard case for the mean: a plain pulse of +1 for an eighth of the
    // time and -1 for the rest averages 0.125 - 0.875 = -0.75.
    const struct {
        const char* what;
        sfx::Wave wave;
        double duty;
    } cases[] = {{"sine", sfx::Wave::Sine, 0.5},
                 {"square", sfx::Wave::Square, 0.5},
                 {"narrow pulse", sfx::Wave::Square, 0.125},
                 {"triangle", sfx::Wave::Triangle, 0.5},
                 {"saw", sfx::Wave::Saw, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One second at 22050 / 441 = 50 samples a cycle holds 441 whole cycles, so no part cycle
        // shifts the mean.
        const std::vector<float> x = oscillate(c.wave, c.duty, 441, kRate);
        EXPECT_NEAR(mean(x), 0.0, 0.01);
        EXPECT_NEAR(upCrossings(x, 0, x.size()), 441, 1);
        // 661.5 Hz is one and a half times the pitch, between the first two harmonics, where even
        // the rich waves should have next to nothing.
        EXPECT_GT(powerAt(x, 0, 1, 441, kRate), 100 * powerAt(x, 0, 1, 661.5, kRate));
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        EXPECT_LE(*high, 1.01f);
        EXPECT_GE(*low, -1.01f);
    }
}

TEST(SfxSynth, NoiseRepeatsForItsSeedOnly) {
    const auto a = oscillate(sfx::Wave::Noise, 0.5, 440, 2000, 7);
    EXPECT_EQ(oscillate(sfx::Wave::Noise, 0.5, 440, 2000, 7), a);
    EXPECT_NE(oscillate(sfx::Wave::Noise, 0.5, 440, 2000, 8), a);
    EXPECT_NEAR(mean(a), 0.0, 0.05);
    // White noise changes every sample; held noise only at its rate.
    EXPECT_GT(upCrossings(a, 0, a.size()), 400);
    // A pitch of kRate / 64 holds each value for 64 samples, so the value may change only where
    // the index is a multiple of 64.
    const auto held = oscillate(sfx::Wave::HeldNoise, 0.5, kRate / 64.0, 2000, 7);
    for (size_t i = 1; i < held.size(); ++i) {
        if (i % 64 == 0) continue;
        ASSERT_EQ(held[i], held[i - 1]) << i;
    }
    // The loop above skips the places where a change is allowed, so a constant signal would pass
    // it; this shows that a change does happen.
    EXPECT_NE(held[64], held[63]);
}

TEST(SfxSynth, EnvelopeRisesHoldsAndEndsAtZeroWithoutJumps) {
    const sfx::Adsr env{.attack = 0.01, .decay = 0.1, .sustain = 0.5, .release = 0.2};
    const struct {
        // level() takes the time since the key went down and how long it was held, here 1 s. At
        // 1.1 half of the 0.2 s release is left, and the level is 0.5 * 0.5 * 0.5 = 0.125: the
        // release falls with the square of the time left, starting from the sustain level.
        double t, level, tolerance;
    } cases[] = {
        {0, 0, 0},         {0.005, 0.5, 1e-9}, {0.01, 1, 1e-9}, {0.5, 0.5, 1e-3},
        {0.99, 0.5, 1e-3}, {1.1, 0.125, 1e-3}, {1.2, 0, 1e-9},  {3, 0, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(env.level(c.t, 1.0), c.level, c.tolerance) << c.t;
    // A release from a key let go mid-attack starts where the attack got to.
    EXPECT_NEAR(env.level(0.005 + 1e-9, 0.005), 0.5, 1e-3);
    // No zero attack: the shortest is a millisecond.
    const sfx::Adsr sharp{.attack = 0, .decay = 0, .sustain = 1, .release = 0};
    EXPECT_NEAR(sharp.level(0.0005, 1), 0.5, 1e-9);
    // The release has the same shortest length: half a millisecond after the key is let go, the
    // level is 0.5 squared, 0.25.
    EXPECT_NEAR(sharp.level(1.0005, 1), 0.25, 1e-9);
}

TEST(SfxSynth, FiltersPassAndStopTheRightBands) {
    using sfx::Filter;
    // The cutoff is 1000 Hz throughout. The steep filters must lose at least 35 dB a decade away
    // from it; one pole gives only about 18 dB over three octaves or 20 over a decade, hence the
    // looser -12.
    const struct {
        Filter filter;
        double toneHz;
        double minDb, maxDb;
    } cases[] = {
        {Filter::LowPass, 100, -1, 0.5},          {Filter::LowPass, 10000, -100, -35},
        {Filter::HighPass, 5000, -1, 0.5},        {Filter::HighPass, 100, -100, -35},
        {Filter::BandPass, 1000, -1, 0.5},        {Filter::BandPass, 8000, -100, -10},
        {Filter::BandPass, 125, -100, -10},       {Filter::OnePoleLowPass, 100, -1, 0.5},
        {Filter::OnePoleLowPass, 8000, -40, -12}, {Filter::OnePoleHighPass, 100, -40, -12},
        {Filter::OnePoleHighPass, 8000, -1, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.filter)) + " at " +
                     std::to_string(c.toneHz));
        sfx::Buffer b{44100, {}};
        const sfx::Tone tone{.hz = c.toneHz,
                             .env = {.attack = 0.001, .decay = 0, .sustain = 1, .release = 0.001},
                             .filter = c.filter,
                             .cutoffHz = 1000};
        sfx::addTone(b, 0, 1.0, tone);
        // Leaves out the first tenth of a second, where the attack and the filter's own settling
        // would colour the result.
        const std::vector<float> x(b.samples.begin() + 4410, b.samples.begin() + 44100);
        // 0.25 is the power of a full-scale sine, half its amplitude squared, so 0 dB means that
        // the filter left the tone unchanged.
        const double gainDb = 10 * std::log10(powerAt(x, 0, 1, c.toneHz, 44100) / 0.25);
        EXPECT_GE(gainDb, c.minDb);
        EXPECT_LE(gainDb, c.maxDb);
    }
}

TEST(SfxSynth, PitchGlidesAndVibratoBends) {
    sfx::Buffer b{kRate, {}};
    const sfx::Tone glide{.hz = 200,
                          .endHz = 800,
                          .sweepSeconds = 0.5,
                          .env = {.attack = 0.001, .decay = 0, .sustain = 1, .release = 0.01}};
    sfx::addTone(b, 0, 1.0, glide);
    const size_t tenth = b.framesFor(0.1);
    // The glide moves by equal ratios, not equal steps in Hz: 200 * 4^(t / 0.5) adds up to about
    // 23 cycles in the first 0.1 s. A straight line from 200 to 800 would give 26, outside the
    // tolerance.
    EXPECT_NEAR(upCrossings(b.samples, 0, tenth), 23, 2);  // about 200 Hz at first
    // The sweep is over at 0.5 s and the pitch then stays at 800 Hz, which makes 80 cycles in 0.1
    // s.
    EXPECT_NEAR(upCrossings(b.samples, b.framesFor(0.6), b.framesFor(0.6) + tenth), 80, 1);

    sfx::Buffer steady{kRate, {}}, bent{kRate, {}};
    sfx::Tone plain{.hz = 1000,
                    .env = {.attack = 0.001, .decay = 0, .sustain = 1, .release = 0.01}};
    sfx::addTone(steady, 0, 1.0, plain);
    plain.vibratoHz = 6;
    plain.vibratoCents = 50;
    sfx::addTone(bent, 0, 1.0, plain);
    // Both are cut to the one second the key is held, so the release does not enter the
    // comparison.
    const std::vector<float> a(steady.samples.begin(), steady.samples.begin() + kRate);
    const std::vector<float> v(bent.samples.begin(), bent.samples.begin() + kRate);
    // 50 cents up from 1000 Hz is about 1029 Hz. The swing spreads power to the frequencies around
    // the pitch, so less is left at exactly 1000.
    EXPECT_LT(powerAt(v, 0, 1, 1000, kRate), 0.5 * powerAt(a, 0, 1, 1000, kRate));
}

TEST(SfxSynth, ToneStartsAtItsFrameAndMixesIn) {
    sfx::Buffer b{kRate, {}};
    b.growTo(100);
    b.samples[10] = 0.25f;
    const sfx::Tone tone{.hz = 1000,
                         .env = {.attack = 0.01, .decay = 0, .sustain = 1, .release = 0.05}};
    // The tone starts 400 frames beyond the end of the buffer, so addTone has to grow it and fill
    // the gap with zeros.
    sfx::addTone(b, 500, 0.1, tone, 0.5);
    EXPECT_EQ(b.samples[10], 0.25f);
    // Frame 500 is included: it is the tone's own first sample, still 0 because the attack starts
    // from nothing.
    for (size_t i = 100; i <= 500; ++i) ASSERT_EQ(b.samples[i], 0.0f) << i;
    // The 0.1 s hold plus the 0.05 s release; the buffer grows by no more than the tone needs.
    EXPECT_EQ(b.samples.size(), 500 + b.framesFor(0.15));
    float peak = 0;
    for (float s : b.samples) peak = std::max(peak, std::abs(s));
    // The last argument scales the tone, so a unit sine peaks at 0.5.
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

// ---- the score language ------------------------------------------------------

TEST(SfxScore, NotesAndChordsByName) {
    const struct {
        const char* name;
        int note;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb5", 82}, {"Cb4", 59}, {"B#3", 60}};
    // A sharp or flat moves the note without changing its octave number: Cb4 is 60 - 1 = 59 and
    // B#3 is 59 + 1 = 60.
    for (const auto& c : cases) EXPECT_EQ(sfx::noteNumber(c.name), c.note) << c.name;
    EXPECT_DOUBLE_EQ(sfx::midiToHz(69), 440.0);
    // Nine semitones below A4: 440 * 2^(-9/12).
    EXPECT_NEAR(sfx::midiToHz(60), 261.626, 1e-3);
    // An unknown letter, no octave, two octave digits, a small letter, a sign without an octave
    // and an empty name: a bad name throws instead of falling back to some note.
    for (const char* bad : {"H4", "C", "C44", "c4", "E#", ""})
        EXPECT_THROW(sfx::noteNumber(bad), sfx::ScoreError) << bad;
}

namespace {

// One bar of four beats at 120 BPM, two seconds in all, with a single part for `keys`. `arp`
// spreads a chord over half beats, and `k` has a fixed frequency and takes no pitch. Callers
// change the returned song where they need more.
sfx::Song tinySong(const std::string& notes, double stepBeats = 1) {
    sfx::Song song;
    song.bpm = 120;
    song.instruments["keys"] = {.layers = {{.tone = {.wave = sfx::Wave::Sine}}}};
    song.instruments["arp"] = {.layers = {{.tone = {.wave = sfx::Wave::Sine}}}, .arpBeats = 0.5};
    song.instruments["k"] = {.layers = {{.tone = {.wave = sfx::Wave::Sine, .hz = 60}}},
                             .pitched = false};
    song.sections.push_back({"Intro", 1, {{"keys", stepBeats, notes}}});
    return song;
}

// Gives the message of the ScoreError, or an empty string when the score is accepted. An exception
// of another type is not caught and fails the test.
std::string scoreFault(const std::string& notes, const std::string& instrument = "keys") {
    sfx::Song song = tinySong(notes);
    song.sections[0].parts[0].instrument = instrument;
    try {
        sfx::sequence(song);
    } catch (const sfx::ScoreError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(SfxScore, TokensBecomeTimedNotes) {
    sfx::Song song = tinySong("");
    song.sections[0].bars = 2;
    // The first part takes one beat a token: C4 lasts two steps and `-` adds a third, `.` rests,
    // and the bar line must fall on beat 4. The quote mark makes a token soft, and `+` strikes two
    // things at once. The second part's step is four beats, so its two tokens also fill the eight
    // beats of the two bars.
    song.sections[0].parts = {{"keys", 1, "C4:2 - . | @C' k+E5 . ."}, {"arp", 4, "@Am ."}};
    const std::vector<sfx::NoteEvent> events = sfx::sequence(song);
    struct Want {
        double beat, beats;
        const char* instrument;
        int note;
        double velocity;
    };
    // Events come part by part, not sorted by beat, so the arp's beat 0 follows the keys' beat 5.
    // A chord need not start on its root: @C sounds as G3 C4 E4. An instrument without pitch gets
    // note -1.
    const Want want[] = {
        {0, 3, "keys", 60, 1},  // held one step past its two
        {4, 1, "keys", 55, 0.55},
        {4, 1, "keys", 60, 0.55},
        {4, 1, "keys", 64, 0.55},  // @C, soft
        {5, 1, "k", -1, 1},
        {5, 1, "keys", 76, 1},
        // @Am = A3 C4 E4, up and down in half beats over four beats.
        {0, 0.5, "arp", 57, 1},
        {0.5, 0.5, "arp", 60, 1},
        {1, 0.5, "arp", 64, 1},
        {1.5, 0.5, "arp", 60, 1},
        {2, 0.5, "arp", 57, 1},
        {2.5, 0.5, "arp", 60, 1},
        {3, 0.5, "arp", 64, 1},
        {3.5, 0.5, "arp", 60, 1},
    };
    // Stops here on a wrong count, because the loop indexes `want` by the number of events.
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(events[i].beat, want[i].beat);
        EXPECT_DOUBLE_EQ(events[i].beats, want[i].beats);
        EXPECT_EQ(events[i].instrument, want[i].instrument);
        EXPECT_EQ(events[i].note, want[i].note);
        EXPECT_DOUBLE_EQ(events[i].velocity, want[i].velocity);
    }
    // Two bars at 120 BPM and 22050 Hz.
    EXPECT_EQ(sfx::songFrames(song), 88200u);
}

TEST(SfxScore, MistakesAreNamedWithTheirPlace) {
    // Each fault is a piece of the message to look for, not all of it. Token numbers start from 1
    // and count bar lines, so in the third case `|` is token 3.
    const struct {
        const char* notes;
        const char* instrument;
        const char* fault;
    } cases[] = {
        {"C4 D4 E4", "keys", "section Intro, part keys: the part lasts 3 beats; its section has 4"},
        {"C4 D4 E4 F4 G4", "keys", "the part lasts 5 beats"},
        {"C4 D4 | E4 F4", "keys", "token 3 '|': the bar line falls at beat 2 of the section"},
        {"C4 H4 E4 F4", "keys", "token 2 'H4': 'H4' is not a note"},
        {"C4 @Cx E4 F4", "keys", "token 2 '@Cx': '@Cx' is not a chord"},
        {"- C4 E4 F4", "keys", "token 1 '-': '-' holds nothing"},
        {"C4 . - F4", "keys", "token 3 '-': '-' holds nothing"},
        {"C4 keys E4 F4", "keys", "token 2 'keys': 'keys' is pitched"},
        {"C4 snare E4 F4", "keys", "token 2 'snare': no instrument is called 'snare'"},
        {"C4:0 E4 F4 G4", "keys", "token 1 'C4:0': ':' takes a whole number of steps from 1"},
        {"C4+ E4 F4 G4", "keys", "token 1 'C4+': an empty note between '+' signs"},
        {":2 E4 F4", "keys", "token 1 ':2': nothing to play"},
        {"C4 E4 F4 G4", "piano", "section Intro, part piano: no instrument is called 'piano'"},
        {"k C4 k k", "k", "token 2 'C4': 'k' has no pitch"},
        {"k C4 k k", "", "token 2 'C4': a note in a part that names no instrument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        const std::string fault = scoreFault(c.notes, c.instrument);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    // The other side of the table: a part may leave its instrument empty as long as its tokens
    // name unpitched instruments themselves.
    EXPECT_EQ(scoreFault("k k' k+k k:1", ""), "");
}

TEST(SfxScore, RenderedLoopCarriesItsTailsOverTheJoin) {
    // A note struck on the last beat rings (and echoes) past the end of the
    // bar; the loop must carry that onto its start instead of cutting it off.
    sfx::Song song = tinySong(". . . C5");
    // The note starts at 1.5 s, and full legato holds it to the end of the bar at 2 s, so its
    // whole 0.3 s release falls past the join.
    song.instruments["keys"] = {
        .layers = {{.tone = {.env = {.attack = 0.005, .decay = 0, .sustain = 1, .release = 0.3}}}},
        .legato = 1,
        .echo = true};
    const sfx::Buffer loop = sfx::renderLoop(song);
    // The tails are mixed into the start, so the loop is no longer than its bars.
    ASSERT_EQ(loop.samples.size(), sfx::songFrames(song));
    expectSeamless(loop, 0.01);
    // The first 10 ms are the note's release, not silence.
    EXPECT_GT(largestStep(loop.samples, 0, loop.framesFor(0.01)), 0.01);
    // The bar before the note holds only the echo of the last time round, fainter.
    float early = 0, struck = 0;
    // From 0.4 to 1.4 s the carried-over release, done by 0.3 s, is gone and the note has not yet
    // been struck again.
    for (size_t i = loop.framesFor(0.4); i < loop.framesFor(1.4); ++i)
        early = std::max(early, std::abs(loop.samples[i]));
    for (size_t i = loop.framesFor(1.5); i < loop.samples.size(); ++i)
        struck = std::max(struck, std::abs(loop.samples[i]));
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f * struck);
    // A second render of the same song must match exactly, so rendering may leave nothing behind
    // that changes the next one.
    EXPECT_EQ(sfx::renderLoop(song).samples, loop.samples);
}

// ---- the game's sounds -------------------------------------------------------

TEST(SfxSounds, SameRecipeGivesTheSameSamples) {
    ASSERT_EQ(sfx::sounds().size(), 16u);
    for (const sfx::Sound& s : sfx::sounds()) {
        SCOPED_TRACE(s.name);
        // Rendered afresh and compared with the cached buffer; reading both from rendered() would
        // compare a buffer with itself.
        const sfx::Buffer again = s.render();
        EXPECT_EQ(again.sampleRate, rendered(s.name).sampleRate);
        EXPECT_TRUE(again.samples == rendered(s.name).samples);
    }
}

TEST(SfxSounds, EffectsAreShortEvenAndUnclipped) {
    // Rises and Falls ask for a change of more than a fifth. With an early brightness of 1000 Hz,
    // Rises needs over 1200 at the middle and Falls under 833. Steady has no check of its own
    // beyond the range at the middle.
    enum Trend { Rises, Falls, Steady };
    const struct {
        const char* name;
        double minSeconds, maxSeconds;
        double loudnessDb;
        Trend brightness;     // from 10% to 50% of the sound
        double minHz, maxHz;  // brightness at 50%
    } cases[] = {
        {"Jump", 0.15, 0.6, sfx::kEffectLoudnessDb, Rises, 1000, 8000},
        {"Step", 0.05, 0.25, sfx::kEffectLoudnessDb, Rises, 2000, 12000},
        {"Roll", 0.25, 0.8, sfx::kEffectLoudnessDb, Falls, 100, 1200},
        {"GetCoin", 0.2, 0.8, sfx::kEffectLoudnessDb, Steady, 1500, 8000},
        {"HitOBJ", 0.2, 0.8, sfx::kEffectLoudnessDb, Falls, 50, 1200},
        {"GetItem", 0.3, 1.0, sfx::kEffectLoudnessDb, Rises, 2000, 12000},
        {"Click", 0.01, 0.08, sfx::kClickLoudnessDb, Steady, 500, 8000},
        // The arena shooter's: the hits short, the deaths falling, each enemy's
        // in a register of its own (the brute low, the crawler high).
        {"PlayerGunShot", 0.08, 0.3, sfx::kEffectLoudnessDb, Steady, 1500, 6000},
        {"PlayerHurt", 0.15, 0.5, sfx::kEffectLoudnessDb, Falls, 400, 1500},
        {"PlayerDeath", 0.6, 1.3, sfx::kEffectLoudnessDb, Falls, 400, 1500},
        {"EnemyHurt", 0.05, 0.25, sfx::kEffectLoudnessDb, Steady, 1500, 6000},
        {"ZombieDeath", 0.5, 1.2, sfx::kEffectLoudnessDb, Falls, 300, 1500},
        {"BruteDeath", 0.8, 1.5, sfx::kEffectLoudnessDb, Falls, 100, 600},
        {"CrawlerDeath", 0.25, 0.8, sfx::kEffectLoudnessDb, Falls, 1500, 6000},
    };
    // The table's rows plus the two musics must account for the whole list, so a new sound without
    // a row fails here.
    ASSERT_EQ(std::size(cases) + 2, sfx::sounds().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sfx::Buffer& b = rendered(c.name);
        const sfx::Levels l = sfx::measure(b);
        EXPECT_TRUE(b.sampleRate == 44100 || b.sampleRate == 22050);
        EXPECT_GE(l.seconds, c.minSeconds);
        EXPECT_LE(l.seconds, c.maxSeconds);
        EXPECT_LE(l.peak, sfx::fromDb(sfx::kEffectCeilingDb) + 1e-6);
        // Loudness is held to half a decibel of its target, so no effect stands out from the
        // others; the click has a target of its own.
        EXPECT_NEAR(sfx::toDb(l.loudness), c.loudnessDb, 0.5);
        // Starts and ends at rest: no click at either edge.
        EXPECT_LT(std::abs(b.samples.front()), 0.01f);
        EXPECT_EQ(b.samples.back(), 0.0f);
        const double early = sfx::centroidHz(b, 0.1 * l.seconds);
        const double middle = sfx::centroidHz(b, 0.5 * l.seconds);
        EXPECT_GE(middle, c.minHz);
        EXPECT_LE(middle, c.maxHz);
        if (c.brightness == Rises) {
            EXPECT_GT(middle, 1.2 * early);
        } else if (c.brightness == Falls) {
            EXPECT_LT(middle, early / 1.2);
        }
    }
}

TEST(SfxSounds, MusicsLoopSeamlesslyForOverAMinute) {
    const struct {
        const char* name;
        sfx::Song (*score)();
    } musics[] = {{"Music", sfx::musicScore}, {"ShooterMusic", sfx::shooterMusicScore}};
    for (const auto& m : musics) {
        SCOPED_TRACE(m.name);
        const sfx::Buffer& music = rendered(m.name);
        const sfx::Song score = m.score();
        // Compares function pointers: the score measured below must be the very one the sound is
        // registered with, or the section times would not fit the samples.
        EXPECT_EQ(sfx::findSound(m.name)->score, m.score);
        EXPECT_EQ(music.sampleRate, 22050);
        EXPECT_GE(music.seconds(), 60.0);
        // Exactly the length of the score, with no tail added, or the beat would slip at each
        // repeat.
        EXPECT_EQ(music.samples.size(), sfx::songFrames(score));
        const sfx::Levels l = sfx::measure(music);
        // Moderate: well under the effects, with room for the drums' peaks.
        EXPECT_LE(l.peak, sfx::fromDb(sfx::kMusicCeilingDb) + 1e-6);
        EXPECT_GE(sfx::toDb(l.rms), -24.0);
        // At least 3 dB under the effects' target.
        EXPECT_LE(sfx::toDb(l.rms), sfx::kEffectLoudnessDb - 3);
        expectSeamless(music, 0.05);

        // Every section is heard, none much louder than the rest.
        ASSERT_GE(score.sections.size(), 3u);
        // Sections follow one another in score order, so adding up their bars gives where each one
        // starts; at 120 BPM a section of 8 bars of 4 beats would last 16 s.
        const double secondsPerBeat = 60.0 / score.bpm;
        double beat = 0;
        for (const sfx::Section& section : score.sections) {
            SCOPED_TRACE(section.name);
            const double end = beat + section.bars * score.beatsPerBar;
            sfx::Buffer part{music.sampleRate, {}};
            // The last section's end is worked out in floating point and may round to a frame
            // beyond the buffer, so it is held to the buffer's size.
            part.samples.assign(music.samples.begin() + static_cast<std::ptrdiff_t>(
                                                            music.framesFor(beat * secondsPerBeat)),
                                music.samples.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                            music.framesFor(end * secondsPerBeat),
                                                            music.samples.size())));
            // Against the whole piece, not the section before, so levels cannot drift a little at
            // a time.
            EXPECT_NEAR(sfx::toDb(sfx::measure(part).rms), sfx::toDb(l.rms), 3.0);
            beat = end;
        }
    }
    // Two pieces, not one twice.
    EXPECT_NE(rendered("Music").samples.size(), rendered("ShooterMusic").samples.size());
}

TEST(SfxSounds, WavFilesReadBackThroughTheEngine) {
    testing_support::TempDir dir;
    // One sound of each kind: the short click is held in memory as samples, the long music is
    // streamed.
    for (const char* name : {"Click", "Music"}) {
        SCOPED_TRACE(name);
        const sfx::Buffer& b = rendered(name);
        const std::string rel = std::string("audio/gen/") + name + ".wav";
        sfx::writeWav(dir.file(rel), b);

        const std::string bytes = readFile(dir.file(rel));
        const uint32_t dataBytes = static_cast<uint32_t>(b.samples.size() * 2);
        // A 44-byte header and two bytes a sample. The test stops here on a wrong size, because
        // the reads below use fixed offsets.
        ASSERT_EQ(bytes.size(), 44 + dataBytes);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own eight leading bytes: 44 - 8 = 36, plus the data.
        EXPECT_EQ(le(bytes, 4, 4), 36 + dataBytes);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(bytes, 16, 4), 16u);  // fmt size
        EXPECT_EQ(le(bytes, 20, 2), 1u);   // PCM
        EXPECT_EQ(le(bytes, 22, 2), 1u);   // mono
        EXPECT_EQ(le(bytes, 24, 4), static_cast<uint32_t>(b.sampleRate));
        EXPECT_EQ(le(bytes, 28, 4), static_cast<uint32_t>(b.sampleRate * 2));  // bytes a second
        EXPECT_EQ(le(bytes, 32, 2), 2u);                                       // bytes a frame
        EXPECT_EQ(le(bytes, 34, 2), 16u);                                      // bits
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(le(bytes, 40, 4), dataBytes);

        engine::Assets assets(dir.path(), dir.path());
        const engine::AudioClip& clip = assets.get<engine::AudioClip>(rel);
        EXPECT_EQ(clip.name(), name);
        EXPECT_EQ(clip.sampleRate(), b.sampleRate);
        EXPECT_EQ(clip.channels(), 1);
        EXPECT_EQ(clip.frames(), b.samples.size());
        EXPECT_EQ(clip.streamed(), std::string(name) == "Music");
        EXPECT_EQ(clip.samples().empty(), clip.streamed());  // music is read as it plays
        // Exact equality: the file holds 16-bit samples already, so neither writing nor reading
        // back may change one.
        EXPECT_TRUE(pcmOf(clip) == sfx::toPcm16(b));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("audio/gen")), {}), 2)
        << "a temporary file was left behind";
}

TEST(SfxSounds, SamplesRoundToSixteenBitsAndHoldAtFullScale) {
    const sfx::Buffer b{8000,
                        {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 1.0f / 32767, -0.4f / 32767}};
    // The scale is 32767 both ways, so -1 becomes -32767, not -32768. 0.5 * 32767 = 16383.5 rounds
    // away from zero to 16384, and 0.4 of a step rounds to 0. Values beyond full scale are held at
    // it instead of wrapping round.
    const std::vector<int16_t> want = {0, 16384, -16384, 32767, -32767, 32767, -32767, 1, 0};
    EXPECT_EQ(sfx::toPcm16(b), want);
    const testing_support::TempDir dir;
    EXPECT_THROW(sfx::writeWav(dir.path(), b), std::runtime_error);  // a folder is in the way
}

// ---- the tool and the build ----------------------------------------------------

TEST(Sfxgen, BuildWroteTheSoundsItRendersNow) {
    engine::Assets assets(LR_ASSETS_DIR);
    for (const sfx::Sound& s : sfx::sounds()) {
        SCOPED_TRACE(s.name);
        const std::string rel = "audio/gen/" + s.name + ".wav";
        // Ends the test at the first file that is missing, since the next check has to load it.
        ASSERT_TRUE(assets.fileExists(rel)) << "cmake/Sounds.cmake does not make " << rel;
        // Compares samples, not just presence, so a file left from an older recipe fails.
        EXPECT_TRUE(pcmOf(assets.get<engine::AudioClip>(rel)) == sfx::toPcm16(rendered(s.name)))
            << rel << " is not what the tool renders now";
    }
}

TEST(Sfxgen, WritesNamedSoundsAndRefusesBadUsage) {
    testing_support::TempDir dir;
    const auto wrote = testing_support::run(LR_SFXGEN, {"--out", dir.path(), "Click", "Step"});
    EXPECT_EQ(wrote.exitCode, 0) << wrote.output;
    EXPECT_TRUE(std::filesystem::exists(dir.file("Click.wav")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Step.wav")));
    // Naming sounds limits what is written to those names.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Jump.wav")));

    const auto report = testing_support::run(LR_SFXGEN, {"--report", "Click"});
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_NE(report.output.find("| Click | 44100 Hz |"), std::string::npos) << report.output;

    // Mistakes in the arguments exit with 2 and print the usage, along with a message that names
    // the fault.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{}, "nothing to do"},
        {{"--loud"}, "unknown option '--loud'"},
        {{"--out"}, "--out needs a folder"},
        {{"--out", dir.path(), "Jmup"}, "no sound is called 'Jmup'"},
        {{"--report", "Jmup"}, "no sound is called 'Jmup'"},
        {{"--list", "Jump"}, "--list takes no names"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.message);
        const auto r = testing_support::run(LR_SFXGEN, c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: sfxgen"), std::string::npos);
    }
    // Relies on the Click.wav written at the start of the test: a file where a folder is needed
    // makes the write fail. That exits with 1, apart from the 2 for bad usage, and the output
    // names the path it could not write.
    const auto blocked = testing_support::run(LR_SFXGEN, {"--out", dir.file("Click.wav"), "Click"});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.output.find("Click.wav/Click.wav"), std::string::npos) << blocked.output;
}
