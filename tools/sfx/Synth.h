#pragma once
// The synthesis engine behind sfxgen: oscillators, envelopes, filters, tones,
// a small sequencer for scores written as text, level measures and a WAV
// writer. Plain C++ with no engine dependency, so the tool builds before
// anything that needs its sounds.
//
// Everything is deterministic: noise comes from seeded generators, never from
// the clock, so a recipe renders to the same samples on every run.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sfx {

inline constexpr double kPi = 3.14159265358979323846;

// A mono signal at a sample rate, full scale at +-1.
struct Buffer {
    int sampleRate = 44100;
    std::vector<float> samples;

    double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
    size_t framesFor(double seconds) const;
    // Grows with silence to at least `frames` samples; never shrinks.
    void growTo(size_t frames);
};

// ---- sources ----------------------------------------------------------------

// White noise from a seed (xorshift32): the same seed gives the same noise.
class Noise {
public:
    explicit Noise(uint32_t seed = 1);
    float next();  // uniform in [-1, 1)

private:
    uint32_t state_;
};

// Noise is white, whatever the pitch; HeldNoise keeps each value for 1/hz
// seconds, a coarse pitched hiss like an old console's noise channel.
enum class Wave { Sine, Square, Triangle, Saw, Noise, HeldNoise };

// One voice's oscillator. Square and saw are band-limited at their edges
// (polyBLEP) so high notes at 22 kHz do not fold back into harsh tones; a
// square of any duty is kept free of DC and within +-1.
class Oscillator {
public:
    Oscillator(Wave wave, double duty = 0.5, uint32_t seed = 1);
    float next(double hz, int sampleRate);

private:
    Wave wave_;
    double duty_;
    double phase_ = 0;
    float held_ = 0;
    Noise noise_;
};

// Attack, decay and release in seconds, sustain as a level 0..1. The attack
// is never shorter than a millisecond and the release always ends at zero, so
// no note starts or stops with a jump.
struct Adsr {
    double attack = 0.002;
    double decay = 0.1;  // time to fall to the sustain level (to within 1%)
    double sustain = 1;
    double release = 0.05;

    // Level `t` seconds after the key went down, the key held `gateSeconds`.
    double level(double t, double gateSeconds) const;
};

// ---- filters ----------------------------------------------------------------

// 6 dB/octave; cheap and never rings.
class OnePole {
public:
    void setCutoff(double hz, int sampleRate);
    float lowPass(float x);
    float highPass(float x) { return x - lowPass(x); }

private:
    float a_ = 1, y_ = 0;
};

// State-variable filter (trapezoidal), stable at any cutoff. Resonance 0..1:
// 0 is a gentle slope, near 1 a whistling peak at the cutoff. The band-pass
// output peaks at 1 at the cutoff for any resonance.
class StateVariableFilter {
public:
    struct Out {
        float low, band, high;
    };
    void set(double cutoffHz, double resonance, int sampleRate);
    Out process(float x);

private:
    double k_ = 2, a1_ = 1, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

enum class Filter { None, OnePoleLowPass, OnePoleHighPass, LowPass, HighPass, BandPass };

// ---- tones ------------------------------------------------------------------

// One voice: an oscillator through an envelope and a filter. Pitch and cutoff
// glide exponentially from their start to their end value over the sweep
// time, then hold.
struct Tone {
    Wave wave = Wave::Sine;
    double duty = 0.5;  // square only: the share of each period spent high
    double hz = 440;
    double endHz = 0;         // 0: no glide
    double sweepSeconds = 0;  // 0: over the time the key is held
    double vibratoHz = 0, vibratoCents = 0;
    double vibratoDelay = 0;                 // seconds before the vibrato fades in
    double tremoloHz = 0, tremoloDepth = 0;  // depth 0..1 of a dip in level
    Adsr env{};
    double gain = 1;
    Filter filter = Filter::None;
    double cutoffHz = 20000;
    double cutoffEndHz = 0;  // 0: fixed cutoff
    double resonance = 0;
    uint32_t seed = 1;  // noise only

    // The same tone played `ratio` times higher (glide and all).
    Tone transposed(double ratio) const;
};

// Adds `tone` into `out` from frame `start`, the key held `gateSeconds`,
// scaled by `volume`; the buffer grows to hold the release.
void addTone(Buffer& out, size_t start, double gateSeconds, const Tone& tone, double volume = 1);
// The same at a time in seconds.
void addToneAt(Buffer& out, double atSeconds, double gateSeconds, const Tone& tone,
               double volume = 1);

// ---- pitch ------------------------------------------------------------------

// Equal temperament, A4 = 440 Hz, MIDI numbering (C4 = 60).
double midiToHz(double note);
// "C4", "F#3", "Bb5" to a MIDI note; throws ScoreError naming the text.
int noteNumber(const std::string& name);

// ---- sequencer --------------------------------------------------------------

// An instrument of a score: tones played together for each note. A pitched
// instrument plays its layers at the note's pitch (times the layer's ratio);
// an unpitched one (drums) plays them as written.
struct Instrument {
    struct Layer {
        Tone tone{};
        double ratio = 1;
    };
    std::vector<Layer> layers{};
    bool pitched = true;
    double legato = 0.9;     // share of the note's length the key is held
    double gateSeconds = 0;  // > 0: every note held this long, whatever its length (drums)
    int transpose = 0;       // semitones added to every note
    double arpBeats = 0;     // > 0: a chord is played one tone at a time, up and down
    bool echo = false;       // sent to the song's echo
    double gain = 1;
};

// A part plays one instrument through a section. `notes` is a line of tokens,
// each `stepBeats` long unless stretched:
//   C5  F#4  Bb3     a note                   C4+E4+G4   notes together
//   @C  @Am  @G7     a chord by name, voiced close between F#3 and F4
//   k   hat          an unpitched instrument by name (lower case), as written
//   .                a rest                   -          the last note held one more step
//   :3               (suffix) three steps     '          (suffix) played softly
//   |                a bar line; it must fall on a bar
struct Part {
    std::string instrument;
    double stepBeats = 0.5;
    std::string notes;
};

struct Section {
    std::string name;
    int bars = 8;
    std::vector<Part> parts;
};

// The echo every `echo` instrument is sent through: a delay with feedback,
// darkened each time round.
struct Echo {
    double delayBeats = 0.75;
    double feedback = 0.3;
    double wet = 0.25;
    double cutoffHz = 3000;
};

// A looping piece: sections played in order, then again from the first.
struct Song {
    double bpm = 120;
    int beatsPerBar = 4;
    int sampleRate = 22050;
    std::map<std::string, Instrument> instruments;
    std::vector<Section> sections;
    Echo echo;
};

struct NoteEvent {
    double beat = 0;  // from the start of the song
    double beats = 0;
    std::string instrument;
    int note = -1;  // MIDI note; -1 for an unpitched hit
    double velocity = 1;
};

// A score that does not add up (an unknown instrument, a part longer or
// shorter than its section, a bar line off the bar, a malformed token).
class ScoreError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

double songBeats(const Song& song);
size_t songFrames(const Song& song);
// Every note of the song in order of sections and parts. Throws ScoreError.
std::vector<NoteEvent> sequence(const Song& song);
// The song rendered as one loop of exactly songFrames() samples: sound that
// rings past the end (releases, echoes) is folded onto the start, so the last
// sample leads into the first as if the song played on. Throws ScoreError.
Buffer renderLoop(const Song& song);

// ---- levels and files --------------------------------------------------------

double toDb(double amplitude);  // -inf for 0
double fromDb(double db);

struct Levels {
    double seconds = 0;
    double peak = 0;      // largest |sample|
    double rms = 0;       // over the whole sound
    double loudness = 0;  // RMS of the loudest 50 ms (all of a shorter sound)
};
Levels measure(const Buffer& b);

// Brightness: the centroid in Hz of the frequencies in 1024 samples around `atSeconds`
// (zero when that stretch is silent).
double centroidHz(const Buffer& b, double atSeconds);

enum class Measure { Loudness, Rms };
// Scales `b` so its loudness (or RMS) reads `targetDb` dBFS, then lower if
// needed so no sample passes `ceilingDb`.
void normalize(Buffer& b, Measure by, double targetDb, double ceilingDb);
// Drops the silent end (below 16-bit resolution) and fades the last
// `fadeSeconds` so the sound ends at zero.
void trimTail(Buffer& b, double fadeSeconds = 0.003);

// 16-bit samples, rounded; values past full scale are held at it.
std::vector<int16_t> toPcm16(const Buffer& b);
// A whole mono 16-bit PCM WAV file.
std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate);
// Writes the WAV through a temporary file renamed into place, so a reader
// never sees half a file. Throws std::runtime_error naming the path.
void writeWav(const std::string& path, const Buffer& b);

}  // namespace sfx
