// The arena shooter's effects: the player's gun, hurt and death, an enemy
// hit, and a death cry for each kind of enemy. Mixed like the runner's (see
// finishEffect): the same loudness, so none drowns the others in a fight.
#include <algorithm>
#include <cmath>

#include "tools/sfx/Sounds.h"

namespace sfx {

namespace {

// The frame rate each effect's buffer is made with. Times in seconds become whole frames through
// it, so a gate of 0.004 s covers 176 frames. The cutoffs used below stay far under 0.49 of this
// rate, where the filters start to clamp them.
constexpr int kRate = 44100;

// Soft clipping (tanh) of the sound brought to full scale first: it rounds
// off the first spike of a hit so its body, not its click, sets the level.
void drive(Buffer& b, double amount) {
    // The largest magnitude has to be known before any sample changes, because the curve works on
    // each sample as a fraction of it.
    float peak = 0;
    for (float x : b.samples) peak = std::max(peak, std::abs(x));
    // A silent or empty buffer has nothing to shape, and x / peak would turn its zeros into NaN.
    if (peak == 0) return;
    // Dividing by tanh(amount) puts the peak at 1 again. With amount 3 a sample at half the peak
    // comes out at tanh(1.5) / tanh(3) = 0.91 and one at a tenth of it at 0.29, so the quiet body
    // rises towards the spike. The result is at full scale, so finishEffect has to set the final
    // level afterwards.
    const double norm = std::tanh(amount);
    for (float& x : b.samples) x = static_cast<float>(std::tanh(amount * x / peak) / norm);
}

// A crack of bright noise, a low kick that drops under it and a short dark
// tail: a shot that punches without a long ring, so rapid fire stays clear.
Buffer playerGunShot() {
    // The buffer starts empty. Each addToneAt lengthens it when needed and adds to what is already
    // there, so layers may overlap freely.
    Buffer b{kRate, {}};
    // The layer lasts gate plus release, 0.004 + 0.006 = 10 ms. The gate closes while the decay is
    // still near a third of full level, and the release takes it from there to zero.
    const Tone crack{.wave = Wave::Noise,
                     .env = {.attack = 0.001, .decay = 0.012, .sustain = 0, .release = 0.006},
                     .gain = 0.9,
                     .filter = Filter::HighPass,
                     .cutoffHz = 2500,
                     .seed = 201};
    addToneAt(b, 0, 0.004, crack);
    // Noise ignores pitch, so sweepSeconds drives only the cutoff here: it falls from 7000 to 600
    // Hz in 0.12 s, just the gate of 0.08 plus the release of 0.04. The seed differs from the
    // crack's because both start at frame 0 and would otherwise filter the very same noise.
    const Tone blast{.wave = Wave::Noise,
                     .sweepSeconds = 0.12,
                     .env = {.attack = 0.001, .decay = 0.11, .sustain = 0, .release = 0.04},
                     .gain = 0.8,
                     .filter = Filter::LowPass,
                     .cutoffHz = 7000,
                     .cutoffEndHz = 600,
                     .resonance = 0.15,
                     .seed = 202};
    addToneAt(b, 0, 0.08, blast);
    // The sweep is as long as the gate given below, so the pitch arrives at 48 Hz as the release
    // begins and the fade stays on that low note.
    const Tone kick{.wave = Wave::Sine,
                    .hz = 170,
                    .endHz = 48,
                    .sweepSeconds = 0.06,
                    .env = {.attack = 0.001, .decay = 0.09, .sustain = 0, .release = 0.03},
                    .gain = 0.9};
    addToneAt(b, 0, 0.06, kick);
    const Tone tail{.wave = Wave::Noise,
                    .env = {.attack = 0.005, .decay = 0.16, .sustain = 0, .release = 0.05},
                    .gain = 0.18,
                    .filter = Filter::BandPass,
                    .cutoffHz = 500,
                    .resonance = 0.3,
                    .seed = 203};
    // Starting 10 ms in, as the crack ends, it runs to 0.01 + 0.1 + 0.05 = 0.16 s. No other layer
    // lasts longer, so it sets the length of the shot before trimming.
    addToneAt(b, 0.01, 0.1, tail);
    // Applied to the finished mix, so the stacked spike of all the layers is bent as one. A layer
    // added after this call would miss the shaping and stand on top of a full-scale signal.
    drive(b, 3);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A voiced grunt: a buzzing tone that drops a fifth, shaped by a vowel-like
// band, over a dull slap where the blow lands.
Buffer playerHurt() {
    Buffer b{kRate, {}};
    // The 0.22 s slide outlasts the 0.2 s gate, so the voice is still sinking in the first 20 ms
    // of its release. A vibrato of 40 cents moves the pitch by about 2.3% each way.
    const Tone voice{.wave = Wave::Saw,
                     .hz = 210,
                     .endHz = 140,
                     .sweepSeconds = 0.22,
                     .vibratoHz = 9,
                     .vibratoCents = 40,
                     .env = {.attack = 0.012, .decay = 0.22, .sustain = 0, .release = 0.06},
                     .gain = 0.8,
                     .filter = Filter::BandPass,
                     .cutoffHz = 850,
                     .cutoffEndHz = 500,
                     .resonance = 0.5};
    addToneAt(b, 0.015, 0.2, voice);
    // A copy keeps the slide, vibrato and envelope of the voice. Both are added at the same time
    // with the same gate, so they stay in step and are heard as one throat; change the pitch in
    // `voice` and this follows.
    Tone chest = voice;
    chest.wave = Wave::Triangle;
    chest.filter = Filter::LowPass;
    chest.cutoffHz = 600;
    // Zero switches the cutoff sweep off. Left as copied, the filter would glide from 600 to the
    // voice's 500 Hz.
    chest.cutoffEndHz = 0;
    chest.gain = 0.5;
    addToneAt(b, 0.015, 0.2, chest);
    const Tone slap{.wave = Wave::Noise,
                    .env = {.attack = 0.001, .decay = 0.05, .sustain = 0, .release = 0.02},
                    .gain = 0.55,
                    .filter = Filter::BandPass,
                    .cutoffHz = 1500,
                    .resonance = 0.2,
                    .seed = 211};
    // The blow starts at 0 and the voice 15 ms later, so the cry answers the hit. The slap is over
    // at 0.03 + 0.02 = 0.05 s.
    addToneAt(b, 0, 0.03, slap);
    const Tone thump{.wave = Wave::Sine,
                     .hz = 120,
                     .endHz = 60,
                     .sweepSeconds = 0.08,
                     .env = {.attack = 0.001, .decay = 0.1, .sustain = 0, .release = 0.03},
                     .gain = 0.6};
    addToneAt(b, 0, 0.06, thump);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A long falling cry that breaks into a shaky breath, then the body hits the
// ground: the one sound of the game that is allowed to take its time.
Buffer playerDeath() {
    Buffer b{kRate, {}};
    // The vibrato waits 0.15 s and then fades in over 0.1 s, so the cry starts steady and shakes
    // fully from 0.25 s on.
    const Tone cry{.wave = Wave::Saw,
                   .hz = 260,
                   .endHz = 90,
                   .sweepSeconds = 0.75,
                   .vibratoHz = 6,
                   .vibratoCents = 60,
                   .vibratoDelay = 0.15,
                   .env = {.attack = 0.02, .decay = 0.7, .sustain = 0, .release = 0.12},
                   .gain = 0.75,
                   .filter = Filter::BandPass,
                   .cutoffHz = 1100,
                   .cutoffEndHz = 380,
                   .resonance = 0.45};
    addToneAt(b, 0, 0.65, cry);
    // The same pitch and vibrato under a fixed low-pass: the copy is taken before the changes, and
    // cutoffEndHz goes to 0 to stop the inherited sweep.
    Tone body = cry;
    body.wave = Wave::Triangle;
    body.filter = Filter::LowPass;
    body.cutoffHz = 700;
    body.cutoffEndHz = 0;
    body.gain = 0.45;
    addToneAt(b, 0, 0.65, body);
    // A tremolo depth of 0.6 swings the level between 1 and 0.4, seven times a second. Added at
    // 0.35 s, the breath ends at 0.35 + 0.35 + 0.1 = 0.8 s and so bridges the end of the cry and
    // the fall.
    const Tone breath{.wave = Wave::Noise,
                      .tremoloHz = 7,
                      .tremoloDepth = 0.6,
                      .env = {.attack = 0.05, .decay = 0.4, .sustain = 0, .release = 0.1},
                      .gain = 0.2,
                      .filter = Filter::LowPass,
                      .cutoffHz = 900,
                      .cutoffEndHz = 400,
                      .resonance = 0.3,
                      .seed = 221};
    addToneAt(b, 0.35, 0.35, breath);
    const Tone fall{.wave = Wave::Sine,
                    .hz = 90,
                    .endHz = 35,
                    .sweepSeconds = 0.12,
                    .env = {.attack = 0.001, .decay = 0.2, .sustain = 0, .release = 0.06},
                    .gain = 0.8};
    // The cry is silent at 0.65 + 0.12 = 0.77 s, so the body lands 10 ms later. The dust shares
    // this start; move both together, and move them too if the cry's gate or release changes.
    addToneAt(b, 0.78, 0.15, fall);
    const Tone dust{.wave = Wave::Noise,
                    .env = {.attack = 0.002, .decay = 0.15, .sustain = 0, .release = 0.05},
                    .gain = 0.35,
                    .filter = Filter::LowPass,
                    .cutoffHz = 900,
                    .seed = 222};
    addToneAt(b, 0.78, 0.1, dust);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A bullet into something soft: a wet, resonant splat that drops away fast.
Buffer enemyHurt() {
    Buffer b{kRate, {}};
    // The cutoff sweep of 0.1 s equals the gate of 0.07 plus the release of 0.03, so the splat
    // goes on darkening until it is gone.
    const Tone splat{.wave = Wave::Noise,
                     .sweepSeconds = 0.1,
                     .env = {.attack = 0.001, .decay = 0.1, .sustain = 0, .release = 0.03},
                     .filter = Filter::BandPass,
                     .cutoffHz = 2200,
                     .cutoffEndHz = 500,
                     .resonance = 0.65,
                     .seed = 231};
    addToneAt(b, 0, 0.07, splat);
    // A duty of 0.3 makes an uneven pulse with a reedier tone than an even square. It shares the
    // splat's start and its 0.1 s length, so noise and pitch fall together.
    const Tone squelch{.wave = Wave::Square,
                       .duty = 0.3,
                       .hz = 420,
                       .endHz = 130,
                       .sweepSeconds = 0.09,
                       .env = {.attack = 0.001, .decay = 0.09, .sustain = 0, .release = 0.03},
                       .gain = 0.35,
                       .filter = Filter::LowPass,
                       .cutoffHz = 1800,
                       .cutoffEndHz = 500};
    addToneAt(b, 0, 0.07, squelch);
    const Tone knock{.wave = Wave::Sine,
                     .hz = 140,
                     .endHz = 70,
                     .sweepSeconds = 0.05,
                     .env = {.attack = 0.001, .decay = 0.07, .sustain = 0, .release = 0.02},
                     .gain = 0.5};
    addToneAt(b, 0, 0.04, knock);
    // The drive follows the last layer and comes before finishEffect, as in the gun shot; at 2.5
    // it bends the mix a little less than the shot's 3.
    drive(b, 2.5);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A throaty moan that gurgles as it sinks (a fast wobble in level), ending in
// a wet rattle.
Buffer zombieDeath() {
    Buffer b{kRate, {}};
    // The pitch falls an octave, 150 to 75 Hz. Depth 0.55 makes the level dip to 0.45 and back 17
    // times a second, which is heard as a gurgle more than as separate pulses.
    const Tone moan{.wave = Wave::Saw,
                    .hz = 150,
                    .endHz = 75,
                    .sweepSeconds = 0.8,
                    .tremoloHz = 17,
                    .tremoloDepth = 0.55,
                    .env = {.attack = 0.04, .decay = 0.75, .sustain = 0, .release = 0.12},
                    .gain = 0.8,
                    .filter = Filter::BandPass,
                    .cutoffHz = 700,
                    .cutoffEndHz = 300,
                    .resonance = 0.5};
    addToneAt(b, 0, 0.7, moan);
    // A fifth above the moan: 225 falling to 112.5 Hz. Only the two pitches are scaled, so the
    // filter sweep stays that of the moan.
    Tone throat = moan.transposed(1.5);
    throat.gain = 0.35;
    // A rate other than the moan's 17 Hz keeps the dips of the two layers from falling together
    // and cutting the sound into even pulses.
    throat.tremoloHz = 11;
    addToneAt(b, 0.05, 0.6, throat);
    // Held noise takes a new random value 300 times a second, so each one lasts 147 frames. That
    // gives a coarse crackle where plain noise would hiss.
    const Tone rattle{.wave = Wave::HeldNoise,
                      .hz = 300,
                      .env = {.attack = 0.05, .decay = 0.35, .sustain = 0, .release = 0.1},
                      .gain = 0.3,
                      .filter = Filter::LowPass,
                      .cutoffHz = 900,
                      .cutoffEndHz = 400,
                      .seed = 241};
    addToneAt(b, 0.45, 0.3, rattle);
    drive(b, 2);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A deep roar that collapses into a groan, then the heavy body's crash and
// rumble.
Buffer bruteDeath() {
    Buffer b{kRate, {}};
    const Tone roar{.wave = Wave::Saw,
                    .hz = 105,
                    .endHz = 45,
                    .sweepSeconds = 0.9,
                    .vibratoHz = 5,
                    .vibratoCents = 45,
                    .env = {.attack = 0.03, .decay = 0.85, .sustain = 0, .release = 0.15},
                    .gain = 0.85,
                    .filter = Filter::LowPass,
                    .cutoffHz = 1000,
                    .cutoffEndHz = 250,
                    .resonance = 0.35};
    addToneAt(b, 0, 0.8, roar);
    // The copy keeps the roar's pitch, vibrato and cutoffEndHz, so this filter still sweeps, from
    // 700 down to 250 Hz.
    Tone growl = roar;
    growl.wave = Wave::Square;
    growl.duty = 0.35;
    growl.gain = 0.35;
    growl.tremoloHz = 23;
    growl.tremoloDepth = 0.5;
    growl.cutoffHz = 700;
    addToneAt(b, 0, 0.7, growl);
    const Tone crash{.wave = Wave::Sine,
                     .hz = 75,
                     .endHz = 28,
                     .sweepSeconds = 0.2,
                     .env = {.attack = 0.001, .decay = 0.35, .sustain = 0, .release = 0.1},
                     .gain = 0.9};
    // The roar's gate closes at 0.8 s and its release runs to 0.95 s, so the crash lands inside
    // the fading groan and leaves no gap. The growl is just silent by then, at 0.7 + 0.15 = 0.85
    // s.
    addToneAt(b, 0.85, 0.25, crash);
    const Tone rumble{.wave = Wave::Noise,
                      .env = {.attack = 0.003, .decay = 0.3, .sustain = 0, .release = 0.1},
                      .gain = 0.45,
                      .filter = Filter::LowPass,
                      .cutoffHz = 500,
                      .cutoffEndHz = 150,
                      .seed = 251};
    addToneAt(b, 0.85, 0.2, rumble);
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

// A thin screech that chatters (a fast stutter) as it falls, with dry clicks
// of the shell: small, high and quick, unlike the other two.
Buffer crawlerDeath() {
    Buffer b{kRate, {}};
    // Vibrato at 31 Hz and tremolo at 28 Hz drift against each other, so the chatter does not
    // repeat exactly from pulse to pulse. Depth 0.7 lets the level dip to 0.3.
    const Tone screech{.wave = Wave::Square,
                       .duty = 0.2,
                       .hz = 1500,
                       .endHz = 520,
                       .sweepSeconds = 0.4,
                       .vibratoHz = 31,
                       .vibratoCents = 80,
                       .tremoloHz = 28,
                       .tremoloDepth = 0.7,
                       .env = {.attack = 0.003, .decay = 0.4, .sustain = 0, .release = 0.06},
                       .gain = 0.6,
                       .filter = Filter::BandPass,
                       .cutoffHz = 2600,
                       .cutoffEndHz = 1100,
                       .resonance = 0.4};
    addToneAt(b, 0, 0.35, screech);
    // A generator with a fixed seed, used only for timing, so every render places the clicks at
    // the same moments.
    Noise pick(261);
    for (int i = 0; i < 9; ++i) {
        // Clicks come 55 ms apart, moved by up to 12 ms either way. The first therefore never
        // starts before 0.018 s, and neighbours stay at least 31 ms apart, more than the 10 ms
        // each one lasts.
        const double at = 0.03 + 0.055 * i + 0.012 * pick.next();
        // Each click is softer and duller than the one before: from gain 0.5 at 3200 Hz down to
        // 0.22 at 1760 Hz for i = 8. The seed moves with i, so no two share the same noise.
        const Tone click{.wave = Wave::Noise,
                         .env = {.attack = 0.001, .decay = 0.012, .sustain = 0, .release = 0.006},
                         .gain = 0.5 - 0.035 * i,
                         .filter = Filter::BandPass,
                         .cutoffHz = 3200 - 180.0 * i,
                         .resonance = 0.5,
                         .seed = 262u + static_cast<uint32_t>(i)};
        addToneAt(b, at, 0.004, click);
    }
    return finishEffect(std::move(b), kEffectLoudnessDb);
}

}  // namespace

// Only function pointers are stored, so building the list renders nothing; a sound is made when
// its `render` is called. The last field, `score`, is left to its null default because these are
// not music.
std::vector<Sound> shooterEffects() {
    return {
        {"PlayerGunShot", "a short punchy shot", playerGunShot},
        {"PlayerHurt", "a grunt over a dull slap", playerHurt},
        {"PlayerDeath", "a long falling cry and a fall", playerDeath},
        {"EnemyHurt", "a wet splat for a bullet hitting an enemy", enemyHurt},
        {"ZombieDeath", "a gurgling moan", zombieDeath},
        {"BruteDeath", "a deep roar and a heavy crash", bruteDeath},
        {"CrawlerDeath", "a chattering screech with shell clicks", crawlerDeath},
    };
}

}  // namespace sfx
