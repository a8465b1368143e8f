// The background music: a light synth-pop loop in C major at 140 BPM.
//
//   A       8 bars  the theme over C G Am F C G F G, offbeat chord stabs
//   A2      8 bars  the theme varied and higher, arpeggio and pad join, busier hats
//   B       8 bars  a falling sequence over F G Em Am Dm G C G, four on the floor
//   Bridge  8 bars  half time: long flute notes over the arpeggio, a snare build
//   A3      8 bars  the theme once more, its last bar turning back to the start
//
// 40 bars, 68.6 s. Every part is a line of the score language of Synth.h:
// a token a step, "." a rest, "-" a hold, ":N" N steps, a trailing "'"
// softly, "@C" a chord, "|" a bar line; drums are hits of one-letter
// instruments (k kick, s snare, h and o closed and open hat, c crash).
#include <string>

#include "tools/sfx/Sounds.h"

namespace sfx {

namespace {

// Each copy ends with a bar line, so the caller appends the next bar directly: times(beatA, 6) +
// fillA is seven bars. With n = 0 the result is empty.
std::string times(const std::string& bar, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bar + " | ";
    return s;
}

// Builds the instruments under the names the score uses. Melodic parts give a key as their part
// name; the drum parts have an empty name, and their tokens give the one-letter keys instead.
// Renaming a key therefore means editing the score strings too.
std::map<std::string, Instrument> instruments() {
    std::map<std::string, Instrument> in;
    // Shared by both lead layers so that they start and fade as one note. The second layer's ratio
    // of 1.004 puts it about 7 cents sharp: against an A5 of 880 Hz it sounds at 883.5 Hz, a slow
    // beat of some 3.5 a second.
    const Adsr pluck{.attack = 0.005, .decay = 0.18, .sustain = 0.55, .release = 0.08};

    // A quarter-duty square with a touch of a detuned half-duty one: the voice.
    in["lead"] = {.layers = {{.tone = {.wave = Wave::Square,
                                       .duty = 0.25,
                                       .vibratoHz = 5.5,
                                       .vibratoCents = 14,
                                       .vibratoDelay = 0.18,
                                       .env = pluck,
                                       .filter = Filter::LowPass,
                                       .cutoffHz = 4200,
                                       .resonance = 0.1}},
                             {.tone = {.wave = Wave::Square,
                                       .env = pluck,
                                       .gain = 0.35,
                                       .filter = Filter::LowPass,
                                       .cutoffHz = 3000},
                              .ratio = 1.004}},
                  .legato = 0.85,
                  .echo = true,
                  .gain = 0.4};
    // The slower 0.03 s attack and high sustain suit the bridge's long notes, and the vibrato
    // waits 0.25 s so that a note settles first. The quiet sine at ratio 2 adds the octave above.
    in["flute"] = {
        .layers =
            {{.tone = {.wave = Wave::Triangle,
                       .vibratoHz = 5,
                       .vibratoCents = 18,
                       .vibratoDelay = 0.25,
                       .env = {.attack = 0.03, .decay = 0.3, .sustain = 0.8, .release = 0.25}}},
             {.tone = {.wave = Wave::Sine,
                       .env = {.attack = 0.03, .decay = 0.3, .sustain = 0.6, .release = 0.2},
                       .gain = 0.3},
              .ratio = 2}},
        .legato = 0.95,
        .echo = true,
        .gain = 0.3};
    // The filtered square gives the bass its edge, and the unfiltered triangle at the same pitch
    // carries the body.
    in["bass"] = {
        .layers =
            {{.tone = {.wave = Wave::Square,
                       .env = {.attack = 0.003, .decay = 0.15, .sustain = 0.5, .release = 0.04},
                       .filter = Filter::LowPass,
                       .cutoffHz = 800,
                       .resonance = 0.25}},
             {.tone = {.wave = Wave::Triangle,
                       .env = {.attack = 0.003, .decay = 0.2, .sustain = 0.7, .release = 0.04}}}},
        .legato = 0.7,
        .gain = 0.18};
    // A fast decay to a quarter of the level keeps the chords short, so they mark the rhythm
    // without covering the lead.
    in["stab"] = {
        .layers =
            {{.tone = {.wave = Wave::Saw,
                       .env = {.attack = 0.003, .decay = 0.12, .sustain = 0.25, .release = 0.06},
                       .filter = Filter::LowPass,
                       .cutoffHz = 2000,
                       .resonance = 0.15}}},
        .legato = 0.6,
        .gain = 0.2};
    // Shared by both pad layers. Attack and decay take 0.8 s, well inside a bar of 4 * 60 / 140 =
    // 1.71 s, so a chord reaches its sustain level before the next one arrives.
    const Adsr swell{.attack = 0.2, .decay = 0.6, .sustain = 0.7, .release = 0.5};
    in["pad"] = {.layers = {{.tone = {.wave = Wave::Saw,
                                      .env = swell,
                                      .filter = Filter::LowPass,
                                      .cutoffHz = 1100}},
                            {.tone = {.wave = Wave::Saw,
                                      .env = swell,
                                      .gain = 0.8,
                                      .filter = Filter::LowPass,
                                      .cutoffHz = 1100},
                             .ratio = 1.006}},
                 .legato = 0.97,
                 .gain = 0.07};
    // A quarter beat per note lasts 0.107 s at 140 BPM, and attack plus decay take 0.092 s, so
    // each note fades out before the next. A chord one bar long gives 4 / 0.25 = 16 notes, moved
    // up an octave by the transpose.
    in["arp"] = {
        .layers = {{.tone = {.wave = Wave::Square,
                             .duty = 0.125,
                             .env = {.attack = 0.002, .decay = 0.09, .sustain = 0, .release = 0.03},
                             .filter = Filter::LowPass,
                             .cutoffHz = 5000}}},
        .transpose = 12,
        .arpBeats = 0.25,
        .echo = true,
        .gain = 0.3};

    // Drums: sine sweeps and filtered noise, named by one letter for the grid.
    in["k"] = {
        .layers =
            {{.tone = {.wave = Wave::Sine,
                       .hz = 160,
                       .endHz = 45,
                       .sweepSeconds = 0.1,
                       .env = {.attack = 0.001, .decay = 0.28, .sustain = 0, .release = 0.05}}},
             {.tone = {.wave = Wave::Noise,
                       .env = {.attack = 0.001, .decay = 0.012, .sustain = 0, .release = 0.005},
                       .gain = 0.25,
                       .filter = Filter::LowPass,
                       .cutoffHz = 3000,
                       .seed = 101}}},
        .pitched = false,
        .gateSeconds = 0.2,
        .gain = 0.6};
    // Two noise layers with different seeds form the rattle, one broad above 900 Hz and one around
    // 4000 Hz; the short falling sine gives the drum its body.
    in["s"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.001, .decay = 0.18, .sustain = 0, .release = 0.06},
                             .gain = 0.8,
                             .filter = Filter::HighPass,
                             .cutoffHz = 900,
                             .seed = 102}},
                   {.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.001, .decay = 0.12, .sustain = 0, .release = 0.04},
                             .gain = 0.4,
                             .filter = Filter::BandPass,
                             .cutoffHz = 4000,
                             .resonance = 0.2,
                             .seed = 103}},
                   {.tone = {.wave = Wave::Sine,
                             .hz = 210,
                             .endHz = 170,
                             .sweepSeconds = 0.05,
                             .env = {.attack = 0.001, .decay = 0.09, .sustain = 0, .release = 0.03},
                             .gain = 0.6}}},
        .pitched = false,
        .gateSeconds = 0.12,
        .gain = 0.42};
    // Decays in 0.04 s, well within a sixteenth of 0.107 s, so hats on neighbouring steps stay
    // separate.
    in["h"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.001, .decay = 0.04, .sustain = 0, .release = 0.02},
                             .filter = Filter::HighPass,
                             .cutoffHz = 7500,
                             .seed = 104}}},
        .pitched = false,
        .gateSeconds = 0.03,
        .gain = 0.2};
    // The 0.15 s gate outlasts a sixteenth step, so the open hat rings on into the next one; the
    // lower cutoff also makes it a little fuller than the closed hat.
    in["o"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.001, .decay = 0.25, .sustain = 0, .release = 0.06},
                             .filter = Filter::HighPass,
                             .cutoffHz = 6500,
                             .seed = 105}}},
        .pitched = false,
        .gateSeconds = 0.15,
        .gain = 0.16};
    // Has the longest gate and decay of the drums, because it marks the start of a section and
    // must ring over the beats that follow.
    in["c"] = {
        .layers = {{.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.002, .decay = 1.4, .sustain = 0, .release = 0.3},
                             .filter = Filter::HighPass,
                             .cutoffHz = 4000,
                             .resonance = 0.1,
                             .seed = 106}},
                   {.tone = {.wave = Wave::Noise,
                             .env = {.attack = 0.002, .decay = 0.8, .sustain = 0, .release = 0.2},
                             .gain = 0.5,
                             .filter = Filter::BandPass,
                             .cutoffHz = 6000,
                             .seed = 107}}},
        .pitched = false,
        .gateSeconds = 1.0,
        .gain = 0.15};
    return in;
}

}  // namespace

// Sets tempo, rate and echo, then appends the sections in playing order. Within a section the
// parts run side by side, so each must fill the same eight bars; a missing or extra step would
// push the rest of that part off the beat.
Song musicScore() {
    Song song;
    song.bpm = 140;
    // At this rate and tempo a beat is 22050 * 60 / 140 = 9450 samples, so the 160 beats of the
    // loop come to exactly 1512000 samples with no fraction left at the seam.
    song.sampleRate = 22050;
    song.instruments = instruments();
    // Three quarters of a beat is 0.32 s, three sixteenths, so repeats of notes on the eighth grid
    // fall between its steps. The lead, flute and arp ask for this echo; the bass, chords and
    // drums stay dry.
    song.echo = {.delayBeats = 0.75, .feedback = 0.3, .wet = 0.22, .cutoffHz = 3000};

    // Step lengths in beats. A bar of four beats holds 8 eighth steps, 16 sixteenth steps or one
    // bar step, and the lengths of holds count towards that total.
    constexpr double kEighth = 0.5, kSixteenth = 0.25, kBar = 4;
    // One chord for each bar step, eight bars in all. The pad and arp read this string, but the
    // bass and stab lines spell out the same harmony by hand, so a chord change has to be made in
    // those as well.
    const std::string progressionA = "@C @G @Am @F @C @G @F @G";

    // ---- drums, sixteen steps a bar
    const std::string beatA = "k+h . h' . s+h . h' . k+h . k+h' . s+h . o .";
    // The crash bar is the plain beat with the first closed hat exchanged for the crash.
    const std::string crashA = "k+c . h' . s+h . h' . k+h . k+h' . s+h . o .";
    // Keeps the first ten steps of the beat and turns the last six into a snare run, leading into
    // the next section.
    const std::string fillA = "k+h . h' . s+h . h' . k+h . s' s s+h s' s s";
    // No step rests here: soft hats fill most of the gaps of beatA, which gives the busier feel
    // without changing the tempo.
    const std::string beatA2 = "k+h h' h h' s+h h' h k' k+h h' k+h h' s+h h' o h'";
    const std::string crashA2 = "k+c h' h h' s+h h' h k' k+h h' k+h h' s+h h' o h'";
    const std::string fillA2 = "k+h h' h h' s+h h' h k' s s' s s' s s s s";
    // Unlike fillA2, which gives its whole second half to the snare, this one keeps the kick on
    // the third beat and starts the run two steps later.
    const std::string fillA3 = "k+h h' h h' s+h h' h k' k+h h' s' s s+h s' s s";
    // The kick falls on steps 1, 5, 9 and 13, one to a beat, the snare joins it on beats two and
    // four, and open hats take the offbeats.
    const std::string beatB = "k+h . o . k+s+h . o . k+h . o . k+s+h . o h'";
    const std::string crashB = "k+c . o . k+s+h . o . k+h . o . k+s+h . o h'";
    // The kick keeps its four beats under the snare run, so the pulse of this section does not
    // break.
    const std::string fillB = "k+h . o . k+s+h . o . k+s s' s s' k+s s s s";
    // With no snare and only two kicks, the second one soft, the bar feels half as fast although
    // the tempo is unchanged.
    const std::string halfTime = "k . . . h' . . . k' . . . h' . . .";

    // The drum line adds up to eight bars: one with the crash, six plain and one fill. The bass
    // climbs through A2 and B2 at the end to reach the C of the next section.
    song.sections.push_back(
        {"A",
         8,
         {{"lead", kEighth,
           "E5 G5 . C6 . G5 E5 . | D5 G5 . B5 . A5 G5 . | C5 E5 . A5 . G5 E5 . | "
           "F5:2 E5 D5 C5:2 D5 . | E5 G5 . C6 . G5 E5 . | D5 G5 . B5 . D6 B5 . | "
           "C6:2 A5 F5 A5 C6 . D6 | B5:3 . G5 A5 B5 D6"},
          {"bass", kEighth,
           "C2 . C2 C3 . C2 C3 C2 | G2 . G2 G3 . G2 G3 G2 | A2 . A2 A3 . A2 A3 A2 | "
           "F2 . F2 F3 . F2 F3 F2 | C2 . C2 C3 . C2 C3 C2 | G2 . G2 G3 . G2 G3 G2 | "
           "F2 . F2 F3 . F2 F3 F2 | G2 . G2 G3 . G2 A2 B2"},
          {"stab", kEighth,
           ". @C . @C . @C . @C | . @G . @G . @G . @G | . @Am . @Am . @Am . @Am | "
           ". @F . @F . @F . @F | . @C . @C . @C . @C | . @G . @G . @G . @G | "
           ". @F . @F . @F . @F | . @G . @G . @G . @G"},
          {"", kSixteenth, crashA + " | " + times(beatA, 6) + fillA}}});

    // The stabs move from the offbeats to steps 1, 4 and 7, a 3 + 3 + 2 grouping. The bass fills
    // its rests and ends on E2, a semitone below the F2 that opens the next section.
    song.sections.push_back(
        {"A2",
         8,
         {{"lead", kEighth,
           "E5 G5 . C6 . G5 E5 G5 | D5 G5 . B5 . D6 . B5 | C6 . B5 A5 . E5 A5 B5 | "
           "C6:2 A5 F5 . A5 C6 . | E6 . D6 C6 . G5 E5 G5 | D6 . B5 G5 . B5 D6 . | "
           "F6 . E6 D6 C6 . A5 C6 | D6:4 B5 . G5 ."},
          {"bass", kEighth,
           "C2 C2 C3 C2 C2 C2 C3 C2 | G2 G2 G3 G2 G2 G2 G3 G2 | A2 A2 A3 A2 A2 A2 A3 A2 | "
           "F2 F2 F3 F2 F2 F2 F3 F2 | C2 C2 C3 C2 C2 C2 C3 C2 | G2 G2 G3 G2 G2 G2 G3 G2 | "
           "F2 F2 F3 F2 F2 F2 F3 F2 | G2 G2 G3 G2 G2 A2 G2 E2"},
          {"stab", kEighth,
           "@C . . @C . . @C . | @G . . @G . . @G . | @Am . . @Am . . @Am . | "
           "@F . . @F . . @F . | @C . . @C . . @C . | @G . . @G . . @G . | "
           "@F . . @F . . @F . | @G . . @G . . @G ."},
          {"pad", kBar, progressionA},
          {"arp", kBar, progressionA},
          {"", kSixteenth, crashA2 + " | " + times(beatA2, 6) + fillA2}}});

    // Has chords of its own, so the pad spells them out instead of using progressionA. The stabs
    // sit on beats two and four with the snare, and the closing G#2 in the bass leads up a
    // semitone to the bridge's A2.
    song.sections.push_back(
        {"B",
         8,
         {{"lead", kEighth,
           "A5:3 G5 F5:2 C5 F5 | G5:3 F5 D5:2 B4 D5 | E5:3 D5 B4:2 G4 B4 | C5:2 B4 C5 E5:4 | "
           "F5:3 E5 D5:2 A4 D5 | B4:2 D5 G5 B5:4 | C6:3 B5 G5:2 E5 G5 | D6:2 B5 G5 D5:2 B4 D5"},
          {"bass", kEighth,
           "F2:3 F2 F3:2 F2 F2 | G2:3 G2 G3:2 G2 G2 | E2:3 E2 E3:2 E2 E2 | A2:3 A2 A3:2 A2 A2 | "
           "D2:3 D2 D3:2 D2 D2 | G2:3 G2 G3:2 G2 G2 | C2:3 C2 C3:2 C2 C2 | G2:3 G2 G3:2 G2 G#2"},
          {"stab", kEighth,
           ". . @F . . . @F . | . . @G . . . @G . | . . @Em . . . @Em . | "
           ". . @Am . . . @Am . | . . @Dm . . . @Dm . | . . @G . . . @G . | "
           ". . @C . . . @C . | . . @G . . . @G ."},
          {"pad", kBar, "@F @G @Em @Am @Dm @G @C @G"},
          {"", kSixteenth, crashB + " | " + times(beatB, 6) + fillB}}});

    // Here ":2" counts bar steps, so four chords of two bars each fill the eight bars. The drums
    // are one crash bar, five half-time bars and two written out: the first brings the snare back,
    // the second builds from eighths to sixteenths.
    song.sections.push_back(
        {"Bridge",
         8,
         {{"flute", kEighth,
           "A5:6 G5 E5 | A5:8 | C6:6 A5 F5 | A5:8 | G5:6 E5 C5 | E5:8 | D5:4 G5:4 | "
           "B5:4 D6:2 . ."},
          {"bass", kEighth,
           "A2:8' | A2:6' E2' G2' | F2:8' | F2:6' C3' A2' | C3:8' | C3:6' G2' E2' | "
           "G2 . G2 . G2 . G2 . | G2 G2 G2 G2 G3 G3 G3 G3"},
          {"pad", kBar, "@Am:2 @F:2 @C:2 @G:2"},
          {"arp", kBar, "@Am:2 @F:2 @C:2 @G:2"},
          {"", kSixteenth,
           "k+c . . . h' . . . k' . . . h' . . . | " + times(halfTime, 5) +
               "k . h' . s' . h' . k . h' . s . h' . | "
               "k+s' . s' . s' . s' . s s' s s' s s s s"}}});

    // The lead joins the first four bars of A to bars five and six of A2, then takes a new ending.
    // Its last notes, B4 and D5, and the bass's A2 and B2 lead to the E5 and C2 that open the
    // loop, so changes to the first bar of A should be checked against this one.
    song.sections.push_back(
        {"A3",
         8,
         {{"lead", kEighth,
           "E5 G5 . C6 . G5 E5 . | D5 G5 . B5 . A5 G5 . | C5 E5 . A5 . G5 E5 . | "
           "F5:2 E5 D5 C5:2 D5 . | E6 . D6 C6 . G5 E5 G5 | D6 . B5 G5 . B5 D6 . | "
           "C6 . A5 C6 F6 . E6 D6 | D6:2 B5 G5 D5 G4 B4 D5"},
          {"bass", kEighth,
           "C2 C2 C3 C2 C2 C2 C3 C2 | G2 G2 G3 G2 G2 G2 G3 G2 | A2 A2 A3 A2 A2 A2 A3 A2 | "
           "F2 F2 F3 F2 F2 F2 F3 F2 | C2 C2 C3 C2 C2 C2 C3 C2 | G2 G2 G3 G2 G2 G2 G3 G2 | "
           "F2 F2 F3 F2 F2 F2 F3 F2 | G2 G2 G3 G2 G2 G2 A2 B2"},
          {"stab", kEighth,
           ". @C . @C . @C . @C | . @G . @G . @G . @G | . @Am . @Am . @Am . @Am | "
           ". @F . @F . @F . @F | . @C . @C . @C . @C | . @G . @G . @G . @G | "
           ". @F . @F . @F . @F | . @G . @G . @G . @G"},
          {"arp", kBar, progressionA},
          {"", kSixteenth, crashA2 + " | " + times(beatA2, 6) + fillA3}}});
    return song;
}

}  // namespace sfx
