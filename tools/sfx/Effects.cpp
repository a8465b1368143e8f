// The short effects. Each is a few tones laid over one another; the levels
// inside a recipe set the balance of its layers, and finish() brings every
// effect to the same loudness afterwards.
#include "tools/sfx/Sounds.h"

namespace sfx {

namespace {

// Each recipe in this file opens an empty buffer at this rate and lets its addToneAt calls supply
// the samples.
constexpr int kEffectRate = 44100;

Buffer finish(Buffer b, double loudnessDb) {
    return finishEffect(std::move(b), loudnessDb);
}

// A rising whoosh under a square that leaps two octaves with a wobble: a boing.
Buffer jump() {
    Buffer b{kEffectRate, {}};
    // 760 / 190 = 4, which is the two octaves of the leap. The filter opens from 2500 to 5000 Hz
    // as well, so the tone brightens while it climbs.
    const Tone boing{.wave = Wave::Square,
                     .duty = 0.25,
                     .hz = 190,
                     .endHz = 760,
                     .sweepSeconds = 0.16,
                     .vibratoHz = 14,
                     .vibratoCents = 35,
                     .env = {.attack = 0.003, .decay = 0.28, .sustain = 0, .release = 0.06},
                     .gain = 0.55,
                     .filter = Filter::LowPass,
                     .cutoffHz = 2500,
                     .cutoffEndHz = 5000,
                     .resonance = 0.2};
    addToneAt(b, 0, 0.22, boing);
    // Copies the boing with its envelope and wobble at twice the frequency, then changes only wave
    // and gain, so edits to the boing carry over to this layer.
    Tone shine = boing.transposed(2);
    shine.wave = Wave::Triangle;
    shine.gain = 0.3;
    addToneAt(b, 0, 0.22, shine);
    // Noise has no pitch to set, so the rise comes from the band moving from 700 to 4500 Hz. The
    // fixed seed makes each render repeat the same noise.
    const Tone whoosh{.wave = Wave::Noise,
                      .sweepSeconds = 0.25,
                      .env = {.attack = 0.04, .decay = 0.2, .sustain = 0, .release = 0.06},
                      .gain = 0.5,
                      .filter = Filter::BandPass,
                      .cutoffHz = 700,
                      .cutoffEndHz = 4500,
                      .resonance = 0.55,
                      .seed = 11};
    addToneAt(b, 0, 0.2, whoosh);
    return finish(std::move(b), kEffectLoudnessDb);
}

// Air past the ear for a lane change: a band of noise sweeping up, quick.
Buffer step() {
    Buffer b{kEffectRate, {}};
    // With no decay and full sustain the level rises for 0.04 s, holds until the gate ends at 0.05
    // s and fades for 0.06 s: about 0.11 s in total, just longer than the 0.1 s sweep.
    const Tone swish{.wave = Wave::Noise,
                     .sweepSeconds = 0.1,
                     .env = {.attack = 0.04, .decay = 0, .sustain = 1, .release = 0.06},
                     .filter = Filter::BandPass,
                     .cutoffHz = 1200,
                     .cutoffEndHz = 4500,
                     .resonance = 0.45,
                     .seed = 21};
    addToneAt(b, 0, 0.05, swish);
    // Starts 0.02 s late and is over by 0.02 + 0.03 + 0.04 = 0.09 s, inside the swish. Its own
    // seed keeps it from repeating the swish's noise.
    const Tone air{.wave = Wave::Noise,
                   .env = {.attack = 0.02, .decay = 0, .sustain = 1, .release = 0.04},
                   .gain = 0.2,
                   .filter = Filter::HighPass,
                   .cutoffHz = 3000,
                   .seed = 22};
    addToneAt(b, 0.02, 0.03, air);
    return finish(std::move(b), kEffectLoudnessDb);
}

// A low rumble that tumbles (a fast dip in level) as the runner rolls.
Buffer roll() {
    Buffer b{kEffectRate, {}};
    // The tumbling is the 13 Hz tremolo, about five dips in the 0.4 s gate, while the falling
    // cutoff darkens the noise.
    const Tone rumble{.wave = Wave::Noise,
                      .sweepSeconds = 0.4,
                      .tremoloHz = 13,
                      .tremoloDepth = 0.7,
                      .env = {.attack = 0.05, .decay = 0.45, .sustain = 0, .release = 0.1},
                      .filter = Filter::LowPass,
                      .cutoffHz = 1200,
                      .cutoffEndHz = 300,
                      .resonance = 0.35,
                      .seed = 31};
    addToneAt(b, 0, 0.4, rumble);
    // Uses the rumble's 13 Hz and the same start time, so the two layers dip together; change both
    // rates or they drift apart.
    const Tone body{.wave = Wave::Sine,
                    .hz = 150,
                    .endHz = 55,
                    .sweepSeconds = 0.4,
                    .tremoloHz = 13,
                    .tremoloDepth = 0.5,
                    .env = {.attack = 0.01, .decay = 0.4, .sustain = 0, .release = 0.08},
                    .gain = 0.5};
    addToneAt(b, 0, 0.35, body);
    return finish(std::move(b), kEffectLoudnessDb);
}

// B5 then E6, a square with a bell an octave above it: the classic coin.
Buffer getCoin() {
    Buffer b{kEffectRate, {}};
    // The 0.07 s gate plus 0.03 s release ends at 0.10 s, while the second note enters at 0.075 s,
    // so the notes overlap slightly instead of leaving a gap.
    const Tone first{.wave = Wave::Square,
                     .hz = midiToHz(noteNumber("B5")),
                     .env = {.attack = 0.002, .decay = 0.08, .sustain = 0.6, .release = 0.03},
                     .gain = 0.45,
                     .filter = Filter::LowPass,
                     .cutoffHz = 7000};
    addToneAt(b, 0, 0.07, first);
    Tone bell = first.transposed(2);
    bell.wave = Wave::Sine;
    bell.gain = 0.25;
    addToneAt(b, 0, 0.07, bell);

    // transposed() takes a frequency ratio, so dividing the wanted pitch by the current one lands
    // on E6: five semitones up, about 1.335.
    Tone second = first.transposed(midiToHz(noteNumber("E6")) / first.hz);
    second.env = {.attack = 0.002, .decay = 0.35, .sustain = 0, .release = 0.15};
    addToneAt(b, 0.075, 0.35, second);
    // Copied after the new envelope is set, so the bell inherits the long ringing shape and then
    // only shortens its decay to 0.2 s, fading before the square does.
    Tone secondBell = second.transposed(2);
    secondBell.wave = Wave::Sine;
    secondBell.gain = 0.25;
    secondBell.env.decay = 0.2;
    addToneAt(b, 0.075, 0.25, secondBell);
    return finish(std::move(b), kEffectLoudnessDb);
}

// A low thud that falls in pitch, with a burst of dark noise and some crunch.
Buffer hitObj() {
    Buffer b{kEffectRate, {}};
    const Tone thud{.wave = Wave::Sine,
                    .hz = 130,
                    .endHz = 40,
                    .sweepSeconds = 0.18,
                    .env = {.attack = 0.001, .decay = 0.35, .sustain = 0, .release = 0.08}};
    addToneAt(b, 0, 0.3, thud);
    // Darkens as it fades: the cutoff falls from 3000 to 500 Hz over 0.3 s.
    const Tone crash{.wave = Wave::Noise,
                     .sweepSeconds = 0.3,
                     .env = {.attack = 0.001, .decay = 0.3, .sustain = 0, .release = 0.1},
                     .gain = 0.8,
                     .filter = Filter::LowPass,
                     .cutoffHz = 3000,
                     .cutoffEndHz = 500,
                     .resonance = 0.2,
                     .seed = 51};
    addToneAt(b, 0, 0.25, crash);
    // Noise held for a few samples at a time sounds like breaking plastic.
    const Tone crunch{.wave = Wave::HeldNoise,
                      .hz = 1800,
                      .env = {.attack = 0.001, .decay = 0.12, .sustain = 0, .release = 0.05},
                      .gain = 0.5,
                      .filter = Filter::BandPass,
                      .cutoffHz = 1200,
                      .resonance = 0.3,
                      .seed = 52};
    addToneAt(b, 0, 0.08, crunch);
    // The 500 Hz low-pass takes off most of the square's upper harmonics, leaving a rough low buzz
    // under the thud.
    const Tone grit{.wave = Wave::Square,
                    .hz = 80,
                    .endHz = 45,
                    .env = {.attack = 0.001, .decay = 0.2, .sustain = 0, .release = 0.05},
                    .gain = 0.35,
                    .filter = Filter::LowPass,
                    .cutoffHz = 500};
    addToneAt(b, 0, 0.15, grit);
    return finish(std::move(b), kEffectLoudnessDb);
}

// A power-up: a quick arpeggio up C major over two octaves, sparkles above it
// that rise with it, the last note left ringing with a shimmer.
Buffer getItem() {
    Buffer b{kEffectRate, {}};
    // The loop bound of 6 and the test for index 5 below follow the length of this list; change
    // them together with it.
    const char* notes[] = {"C6", "E6", "G6", "C7", "E7", "G7"};
    constexpr double kSpacing = 0.05;
    for (int i = 0; i < 6; ++i) {
        const bool last = i == 5;
        // Gain grows from 0.30 to 0.40 across the six notes, and only the last gets vibrato.
        const Tone note{.wave = Wave::Square,
                        .duty = 0.125,
                        .hz = midiToHz(noteNumber(notes[i])),
                        .vibratoHz = last ? 7.0 : 0.0,
                        .vibratoCents = last ? 25.0 : 0.0,
                        .vibratoDelay = 0.05,
                        .env = {.attack = 0.002, .decay = 0.15, .sustain = 0.3, .release = 0.12},
                        .gain = 0.3 + 0.02 * i,
                        .filter = Filter::LowPass,
                        .cutoffHz = 9000};
        // Short gates of 0.04 s fit the 0.05 s spacing, and the releases blur the notes together.
        // The last note starts at 0.25 s and is held until 0.47 s.
        const double gate = last ? 0.22 : 0.04;
        addToneAt(b, i * kSpacing, gate, note);
        Tone under = note.transposed(0.5);
        under.wave = Wave::Triangle;
        under.gain = 0.2;
        addToneAt(b, i * kSpacing, gate, under);
    }
    // One seeded generator scatters the sparkles identically on each render. A sparkle takes three
    // draws in order (time, pitch, gain), so adding or moving a draw changes the ones after it.
    Noise pick(61);
    for (int i = 0; i < 12; ++i) {
        const double at = 0.04 + 0.045 * i + 0.015 * pick.next();
        // Pitch follows the start time, which makes the sparkles rise with the arpeggio: with
        // draws of zero the first is at 0.04 s and 2840 Hz, the last at 0.535 s and 5810 Hz.
        const double hz = 2600 + 6000 * at + 400 * pick.next();
        const Tone sparkle{.wave = Wave::Sine,
                           .hz = hz,
                           .env = {.attack = 0.001, .decay = 0.06, .sustain = 0, .release = 0.03},
                           .gain = 0.16 + 0.04 * pick.next()};
        addToneAt(b, at, 0.02, sparkle);
    }
    return finish(std::move(b), kEffectLoudnessDb);
}

// A soft tick for buttons: a falling sine blip with a breath of noise.
Buffer click() {
    Buffer b{kEffectRate, {}};
    const Tone blip{.wave = Wave::Sine,
                    .hz = 1500,
                    .endHz = 800,
                    .sweepSeconds = 0.012,
                    .env = {.attack = 0.001, .decay = 0.02, .sustain = 0, .release = 0.01}};
    addToneAt(b, 0, 0.008, blip);
    const Tone tick{.wave = Wave::Noise,
                    .env = {.attack = 0.001, .decay = 0.006, .sustain = 0, .release = 0.004},
                    .gain = 0.3,
                    .filter = Filter::HighPass,
                    .cutoffHz = 2000,
                    .seed = 71};
    addToneAt(b, 0, 0.003, tick);
    // The click has a loudness target of its own, apart from the one the other recipes here use.
    return finish(std::move(b), kClickLoudnessDb);
}

// Music is levelled by RMS against its own ceiling. It does not go through finishEffect, because
// trimming the tail would shorten the loop and shift its seam.
Buffer loop(const Song& song) {
    Buffer b = renderLoop(song);
    normalize(b, Measure::Rms, kMusicRmsDb, kMusicCeilingDb);
    return b;
}

// Takes no arguments so that it fits the same render slot in the sound table as the effects.
Buffer music() {
    return loop(musicScore());
}

Buffer shooterMusic() {
    return loop(shooterMusicScore());
}

}  // namespace

// Levels first and trims second, so trimTail sees the samples at their final level.
Buffer finishEffect(Buffer b, double loudnessDb) {
    normalize(b, Measure::Loudness, loudnessDb, kEffectCeilingDb);
    trimTail(b);
    return b;
}

// Built on the first call and constant afterwards, so references and pointers into the list stay
// valid for later callers.
const std::vector<Sound>& sounds() {
    static const std::vector<Sound> kSounds = [] {
        std::vector<Sound> all = {
            {"Jump", "a rising whoosh under a boing", jump},
            {"Step", "a quick swish for a lane change", step},
            {"Roll", "a low tumbling whoosh", roll},
            {"GetCoin", "a bright two-note ding", getCoin},
            {"HitOBJ", "a dull thud with a crash of noise", hitObj},
            {"GetItem", "a sparkly rising arpeggio for a power-up", getItem},
            {"Click", "a soft button click", click},
        };
        // The shooter's effects are moved in after the seven above and before the two music loops,
        // which fixes the order of the list.
        for (Sound& s : shooterEffects()) all.push_back(std::move(s));
        // The music entries also carry the function that builds their score; the seven effects
        // above leave that field out.
        all.push_back({"Music", "the looping background track", music, musicScore});
        all.push_back(
            {"ShooterMusic", "the arena shooter's tense loop", shooterMusic, shooterMusicScore});
        return all;
    }();
    return kSounds;
}

// Matches the exact spelling, case included ("HitOBJ", not "HitObj"), and returns null for an
// unknown name. The pointer refers to the shared list, so the caller must not free it.
const Sound* findSound(const std::string& name) {
    for (const Sound& s : sounds())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace sfx
