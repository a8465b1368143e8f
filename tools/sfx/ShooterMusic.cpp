// The arena shooter's music: a tense loop in D minor at 124 BPM, over
// Dm Dm Bb Bb Gm Gm A A (the A major pulling back to D minor every time).
//
//   Creep   8 bars  a heartbeat kick, a muted sixteenth ostinato, low pad and bass
//   Hunt    8 bars  driving eighth bass, backbeat, a dark saw theme
//   Swarm   8 bars  everything at once: sixteenth bass, chord stabs, the theme an octave up, toms
//   Lull    8 bars  half time over the pad, an arpeggio creeping, a snare build back into Creep
//
// 32 bars, 61.9 s, in the score language of Synth.h (see Music.cpp).
#include <string>

#include "tools/sfx/Sounds.h"

namespace sfx {

namespace {

// Puts the bar separator between copies only, so the result can be joined to other bars with " |
// ". With n below 1 it is empty.
std::string repeat(const std::string& bar, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " | " : "") + bar;
    return s;
}

// One bar of each chord of the progression, two bars each: `bar` maps a root
// and its octave above to a bar of tokens.
template <class F>
std::string overProgression(F bar) {
    // One row for each chord of two bars, in the order of the chord string in shooterMusicScore;
    // the two have to be changed together.
    const char* roots[][2] = {{"D2", "D3"}, {"Bb1", "Bb2"}, {"G1", "G2"}, {"A1", "A2"}};
    std::string s;
    // i / 2 holds each row for two bars: 0 and 1 take D, 2 and 3 Bb, 4 and 5 G, 6 and 7 A. The
    // count is fixed, so the result fits only a section of eight bars.
    for (int i = 0; i < 8; ++i) s += (i ? " | " : "") + bar(roots[i / 2][0], roots[i / 2][1]);
    return s;
}

// The ostinato: a chord tone, the fifth below, another chord tone, the fifth
// again, in sixteenths; two bars a chord.
std::string ostinato(bool soft) {
    // Rows follow the same chord order as overProgression. Neighbouring rows share tones, so the
    // figure shifts by small steps when the chord changes.
    const char* shapes[][4] = {{"D4", "A3", "F4", "A3"},
                               {"D4", "Bb3", "F4", "Bb3"},
                               {"D4", "Bb3", "G4", "Bb3"},
                               {"C#4", "A3", "E4", "A3"}};
    std::string s;
    for (int bar = 0; bar < 8; ++bar) {
        if (bar) s += " | ";
        // Sixteen tokens at a step of 0.25 beats make the four beats of a bar. i % 4 plays the
        // four-note shape once on each beat.
        for (int i = 0; i < 16; ++i) {
            if (i) s += ' ';
            s += shapes[bar / 2][i % 4];
            // The quote marks one token as soft, so it has to be added to each note.
            if (soft) s += '\'';
        }
    }
    return s;
}

// The keys are the names that parts and tokens use. A lowercase word inside a token is read as a
// drum hit and refused if its instrument is pitched, which is why the one-letter drums set
// `pitched` to false, while the others are played by notes in a part that names them.
std::map<std::string, Instrument> instruments() {
    std::map<std::string, Instrument> in;
    // Legato 0.75 leaves air between driving notes: an eighth at 124 BPM lasts 0.242 s, its gate
    // 0.181 s, and the 0.05 s release ends before the next eighth. The sine layer holds its level
    // longer than the saw, so weight stays after the bite has gone.
    in["bass"] = {
        .layers =
            {{.tone = {.wave = Wave::Saw,
                       .env = {.attack = 0.004, .decay = 0.18, .sustain = 0.45, .release = 0.05},
                       .filter = Filter::LowPass,
                       .cutoffHz = 650,
                       .resonance = 0.3}},
             {.tone = {.wave = Wave::Sine,
                       .env = {.attack = 0.004, .decay = 0.2, .sustain = 0.8, .release = 0.05},
                       .gain = 0.8}}},
        .legato = 0.75,
        .gain = 0.22};
    // Shared by the three pad layers so they rise and fall as one. A bar lasts 1.94 s; the 0.6 s
    // release overlaps the 0.5 s attack of the next chord and blends the two.
    const Adsr swell{.attack = 0.5, .decay = 1.0, .sustain = 0.75, .release = 0.6};
    // The second saw is 0.8% sharp, about 14 cents, so it beats slowly against the first and
    // widens the sound. The sine adds the octave below.
    in["pad"] = {
        .layers = {{.tone = {.wave = Wave::Saw,
                             .env = swell,
                             .filter = Filter::LowPass,
                             .cutoffHz = 750,
                             .resonance = 0.2}},
                   {.tone = {.wave = Wave::Saw,
                             .env = swell,
                             .gain = 0.8,
                             .filter = Filter::LowPass,
                             .cutoffHz = 750},
                    .ratio = 1.008},
                   {.tone = {.wave = Wave::Sine, .env = swell, .gain = 0.6}, .ratio = 0.5}},
        .legato = 0.98,
        .gain = 0.08};
    // The gate is half a sixteenth, about 0.06 s, and the release 0.03 s, so each note is gone
    // before the next and the echo can be heard in the gaps.
    in["ost"] = {
        .layers = {{.tone = {.wave = Wave::Square,
                             .duty = 0.25,
                             .env = {.attack = 0.002, .decay = 0.07, .sustain = 0, .release = 0.03},
                             .filter = Filter::LowPass,
                             .cutoffHz = 1800,
                             .resonance = 0.25}}},
        .legato = 0.5,
        .echo = true,
        .gain = 0.2};
    // The vibrato of the saw waits 0.2 s, while the gate of an eighth is only 0.218 s, so quick
    // notes stay almost straight and held ones sing. The square layer sounds an octave below.
    in["lead"] = {
        .layers = {{.tone = {.wave = Wave::Saw,
                             .vibratoHz = 5,
                             .vibratoCents = 18,
                             .vibratoDelay = 0.2,
                             .env = {.attack = 0.02, .decay = 0.3, .sustain = 0.7, .release = 0.15},
                             .filter = Filter::LowPass,
                             .cutoffHz = 2400,
                             .resonance = 0.2}},
                   {.tone = {.wave = Wave::Square,
                             .duty = 0.5,
                             .env = {.attack = 0.02, .decay = 0.3, .sustain = 0.6, .release = 0.15},
                             .gain = 0.3,
                             .filter = Filter::LowPass,
                             .cutoffHz = 1600},
                    .ratio = 0.5}},
        .legato = 0.9,
        .echo = true,
        .gain = 0.2};
    // The low sustain and half-length gate make each chord a short hit. The gain counts for every
    // tone, so a three-note chord adds up three of them.
    in["stab"] = {
        .layers =
            {{.tone = {.wave = Wave::Saw,
                       .env = {.attack = 0.003, .decay = 0.1, .sustain = 0.2, .release = 0.05},
                       .filter = Filter::LowPass,
                       .cutoffHz = 1500,
                       .resonance = 0.2}}},
        .legato = 0.5,
        .gain = 0.16};
    // With arpBeats set, a chord is not struck whole but walked up and down in sixteenths;
    // transpose 12 lifts it an octave clear of the pad, which plays the same chords.
    in["arp"] = {
        .layers =
            {{.tone = {.wave = Wave::Triangle,
                       .env = {.attack = 0.003, .decay = 0.15, .sustain = 0, .release = 0.05}}}},
        .transpose = 12,
        .arpBeats = 0.25,
        .echo = true,
        .gain = 0.3};

    // Drums, one letter each: kick, snare, hat, tom, crash.
    in["k"] = {
        .layers =
            {{.tone = {.wave = Wave::Sine,
                       .hz = 120,
                       .endHz = 40,
                       .sweepSeconds = 0.12,
                       .env = {.attack = 0.001, .decay = 0.32, .sustain = 0, .release = 0.06}}},
             {.tone = {.wave = Wave::Noise,
                       .env = {.attack = 0.001, .decay = 0.01, .sustain = 0, .release = 0.005},
                       .gain = 0.2,
                       .filter = Filter::LowPass,
                       .cutoffHz = 2000,
                       .seed = 301}}},
        .pitched = false,
        .gateSeconds = 0.22,
        .gain = 0.7};
    // Unpitched, so the 190 to 150 Hz slide is played as written. A fixed gate also means that the
    // length of a drum's token changes nothing.
    in["s"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.001, .decay = 0.2, .sustain = 0, .release = 0.06},
                             .gain = 0.8,
                             .filter = Filter::BandPass,
                             .cutoffHz = 1800,
                             .resonance = 0.15,
                             .seed = 302}},
                   {.tone = {.wave = Wave::Sine,
                             .hz = 190,
                             .endHz = 150,
                             .sweepSeconds = 0.05,
                             .env = {.attack = 0.001, .decay = 0.1, .sustain = 0, .release = 0.03},
                             .gain = 0.5}}},
        .pitched = false,
        .gateSeconds = 0.12,
        .gain = 0.4};
    // At the song's 22050 Hz nothing above 11025 Hz exists, so the high-pass leaves a narrow band
    // from 8000 Hz up.
    in["h"] = {
        .layers =
            {{.tone = {.wave = Wave::Noise,
                       .env = {.attack = 0.001, .decay = 0.035, .sustain = 0, .release = 0.02},
                       .filter = Filter::HighPass,
                       .cutoffHz = 8000,
                       .seed = 303}}},
        .pitched = false,
        .gateSeconds = 0.03,
        .gain = 0.16};
    // Gate and release last 0.18 + 0.05 = 0.23 s, nearly two sixteenths, so the toms of a fill run
    // into each other.
    in["t"] = {
        .layers =
            {{.tone = {.wave = Wave::Sine,
                       .hz = 150,
                       .endHz = 80,
                       .sweepSeconds = 0.15,
                       .env = {.attack = 0.001, .decay = 0.25, .sustain = 0, .release = 0.05}}},
             {.tone = {.wave = Wave::Noise,
                       .env = {.attack = 0.001, .decay = 0.05, .sustain = 0, .release = 0.02},
                       .gain = 0.25,
                       .filter = Filter::LowPass,
                       .cutoffHz = 1500,
                       .seed = 304}}},
        .pitched = false,
        .gateSeconds = 0.18,
        .gain = 0.5};
    // It rings for 1.3 s, well into the third beat after it is struck, so it is placed only on the
    // first step of a section.
    in["c"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.002, .decay = 1.2, .sustain = 0, .release = 0.3},
                             .filter = Filter::HighPass,
                             .cutoffHz = 4500,
                             .seed = 305}}},
        .pitched = false,
        .gateSeconds = 1.0,
        .gain = 0.12};
    return in;
}

}  // namespace

// Builds the score as data only; parsing, checking and rendering happen when it is sequenced. A
// part whose tokens do not fill its section exactly is refused there, so any edit must keep each
// bar's step count.
Song shooterMusicScore() {
    Song song;
    song.bpm = 124;
    // Half the rate of the effects, which halves the samples to render and store for a minute of
    // sound.
    song.sampleRate = 22050;
    song.instruments = instruments();
    // A delay of 0.75 beats is three sixteenths, 0.363 s, so repeats fall on the sixteenth grid
    // but off the beat. The first returns at 0.25 of the note, the next at 0.35 of that.
    song.echo = {.delayBeats = 0.75, .feedback = 0.35, .wet = 0.25, .cutoffHz = 2500};

    // Step lengths in beats: a bar takes sixteen tokens at kSixteenth, eight at kEighth, or one at
    // kBar.
    constexpr double kEighth = 0.5, kSixteenth = 0.25, kBar = 4;
    const std::string chords = "@Dm @Dm @Bb @Bb @Gm @Gm @A @A";

    // Each beat below is one bar of sixteen steps and begins with a kick, so that "c+" can be put
    // in front to add a crash to that first step.
    const std::string creepBeat = "k . k' . h' . . . k . k' . h' . h' .";
    // The snare falls on steps 5 and 13, the second and fourth beats. A quote softens its whole
    // token, so k+h' plays both kick and hat softly.
    const std::string huntBeat = "k+h . h' k s+h . h' . k+h . k+h' . s+h . h' h'";
    const std::string huntFill = "k+h . h' k s+h . h' . t . t t' t . t' t";
    const std::string swarmBeat = "k+h h' k+h h' s+h h' k+h' h' k+h h' k+h h' s+h h' t t'";
    const std::string swarmFill = "k+h h' k+h h' s+h h' k+h' h' t t t' t s s s s";
    const std::string lullBeat = "k . . . . . . . k' . . . h' . . .";

    // The drum part has an empty instrument name. One bar with the crash and seven plain ones make
    // the eight bars of the section.
    song.sections.push_back(
        {"Creep",
         8,
         {{"bass", kEighth, overProgression([](const std::string& r, const std::string&) {
               // A loud note of two steps, a rest and a soft one, twice a bar: 2 + 1 + 1 + 2 + 1 +
               // 1 = 8 eighths. The octave root is not needed here.
               return r + ":2 . " + r + "' " + r + ":2 . " + r + "'";
           })},
          {"pad", kBar, chords},
          {"ost", kSixteenth, ostinato(true)},
          {"", kSixteenth, "c+" + creepBeat + " | " + repeat(creepBeat, 7)}}});

    song.sections.push_back(
        {"Hunt",
         8,
         {{"bass", kEighth, overProgression([](const std::string& r, const std::string& u) {
               // Eight eighths, with the upper octave on the third and seventh.
               return r + " " + r + " " + u + " " + r + " " + r + " " + r + " " + u + " " + r;
           })},
          {"pad", kBar, chords},
          {"ost", kSixteenth, ostinato(false)},
          {"lead", kEighth,
           "D5:4 . . A4 C5 | D5:3 E5 F5:2 E5 D5 | Bb4:6 A4 Bb4 | C5:4 D5:2 C5 Bb4 | "
           "G4:6 Bb4 D5 | G5:4 F5 E5 D5:2 | C#5:6 E5 A5 | G5:2 F5 E5 C#5:4"},
          {"", kSixteenth, "c+" + huntBeat + " | " + repeat(huntBeat, 6) + " | " + huntFill}}});

    song.sections.push_back(
        {"Swarm",
         8,
         {{"bass", kSixteenth, overProgression([](const std::string& r, const std::string& u) {
               // One beat of four sixteenths, the second and fourth soft; the line below plays it
               // four times to fill the bar.
               const std::string q = r + " " + r + "' " + u + " " + r + "'";
               return q + " " + q + " " + q + " " + q;
           })},
          {"stab", kEighth,
           ". @Dm . @Dm . @Dm @Dm . | . @Dm . @Dm . @Dm @Dm . | . @Bb . @Bb . @Bb @Bb . | "
           ". @Bb . @Bb . @Bb @Bb . | . @Gm . @Gm . @Gm @Gm . | . @Gm . @Gm . @Gm @Gm . | "
           ". @A . @A . @A @A . | . @A . @A . @A @A ."},
          {"pad", kBar, chords},
          {"lead", kEighth,
           "D6 . A5 D6 F6:2 E6 D6 | C6 . A5 C6 E6:2 D6 C6 | Bb5 . F5 Bb5 D6:2 C6 Bb5 | "
           "A5:4 F5:2 A5 C6 | G5 . D5 G5 Bb5:2 A5 G5 | D6:4 C6 Bb5 A5 G5 | "
           "A5 . E5 A5 C#6:2 B5 A5 | E6:2 D6 C#6 A5:4"},
          {"", kSixteenth, "c+" + swarmBeat + " | " + repeat(swarmBeat, 6) + " | " + swarmFill}}});

    // Pad and arpeggio read the same chord string: one holds each chord for the bar, the other
    // splits it into sixteen notes. The drums are 1 + 5 + 1 + 1 bars, the last two thickening the
    // snare until the loop comes back to the crash that opens Creep.
    song.sections.push_back(
        {"Lull",
         8,
         {{"bass", kBar, "D2 D2 Bb1 Bb1 G1 G1 A1 A1"},
          {"pad", kBar, chords},
          {"arp", kBar, chords},
          {"ost", kSixteenth, ostinato(true)},
          {"", kSixteenth,
           "c+" + lullBeat + " | " + repeat(lullBeat, 5) +
               " | k . s' . s' . s' . k . s' . s . s . | s' s' s s' s s s s k+s s s s s s s s"}}});
    return song;
}

}  // namespace sfx
