/*
 * Synthesizes tones and songs and writes them as 16-bit mono WAV files. A tone runs sample by
 * sample through an oscillator, a filter and an envelope and is added into a buffer. A song goes
 * from text to groups, from groups to timed events, and from events to tones in a dry and an
 * echoed buffer, whose overhang is folded back to the start so the result loops. Score mistakes
 * throw ScoreError before anything is rendered. The level functions work on a finished buffer:
 * measure, scale, trim, convert, write.
 */
#include "tools/sfx/Synth.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace sfx {

// Rounds to the nearest frame: 0.004 s at 44100 Hz is 176.4, so 176. Times of zero or less give 0,
// which keeps a negative number out of the unsigned result.
size_t Buffer::framesFor(double seconds) const {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::llround(seconds * sampleRate));
}

// Only ever lengthens, filling with silence. Growing may move the samples, so pointers into them
// must be taken afterwards.
void Buffer::growTo(size_t frames) {
    if (samples.size() < frames) samples.resize(frames, 0.0f);
}

// ---- sources ----------------------------------------------------------------

Noise::Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}

// A xorshift step. It never leaves a state of zero, which is why the constructor replaces a zero
// seed. The top 24 bits divided by 2^23, less 1, give values from -1 up to just under 1, each
// exact in a float.
float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
}

namespace {

// The correction that rounds off a unit step at phase 0 of a wave moving `dt`
// of a period each sample.
double polyBlep(double t, double dt) {
    // The sample just after the step: the correction climbs from -1 at the step to 0 one sample
    // later. With dt = 0 neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    // The sample just before the step: from 0 up to 1 as the phase nears 1.
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

Oscillator::Oscillator(Wave wave, double duty, uint32_t seed)
    : wave_(wave), duty_(std::clamp(duty, 0.01, 0.99)), noise_(seed) {
    // Held noise needs a value before its first period ends, so one is drawn here.
    held_ = noise_.next();
}

// Returns the value at the current phase and then moves on. The phase is carried from call to
// call, so the pitch may change at every sample without a jump in the wave.
float Oscillator::next(double hz, int sampleRate) {
    // At most half a period a sample, so a single subtraction below is enough to wrap the phase.
    const double dt = std::clamp(hz / sampleRate, 0.0, 0.5);
    double v = 0;
    switch (wave_) {
        case Wave::Sine:
            v = std::sin(2 * kPi * phase_);
            break;
        case Wave::Square: {
            // A duty of 0.25 gives levels 1 and -1 with a mean of -0.5; after the centring below
            // they are 1 and -1/3.
            v = phase_ < duty_ ? 1 : -1;
            v += polyBlep(phase_, dt);
            // The falling edge sits at phase `duty_`. Shifting by it brings that edge to 0, where
            // polyBlep expects a step; the sign is minus because this step goes down.
            v -= polyBlep(std::fmod(phase_ - duty_ + 1, 1.0), dt);
            // Centred, then scaled so a narrow pulse still peaks at 1.
            v = (v - (2 * duty_ - 1)) / (1 + std::abs(2 * duty_ - 1));
            break;
        }
        case Wave::Saw:
            // The saw jumps down from 1 to -1 as the phase wraps, so the correction is subtracted.
            v = 2 * phase_ - 1 - polyBlep(phase_, dt);
            break;
        case Wave::Triangle:
            // Starts at 0 and rises, like the sine. It has corners but no jumps, so it needs no
            // polyBlep.
            v = phase_ < 0.25 ? 4 * phase_ : phase_ < 0.75 ? 2 - 4 * phase_ : 4 * phase_ - 4;
            break;
        case Wave::Noise:
            return noise_.next();
        case Wave::HeldNoise:
            // From one new value a sample upwards, holding means nothing and it becomes plain
            // noise.
            if (hz >= sampleRate) return noise_.next();
            v = held_;
            break;
    }
    phase_ += dt;
    if (phase_ >= 1) {
        phase_ -= 1;
        if (wave_ == Wave::HeldNoise) held_ = noise_.next();
    }
    return static_cast<float>(v);
}

double Adsr::level(double t, double gateSeconds) const {
    if (t < 0) return 0;
    // At least 1 ms of attack, which avoids a division by zero and a click at the start.
    const double a = std::max(attack, 0.001);
    // The level as if the gate never closed; the release below reuses it to find where it starts.
    auto held = [&](double u) {
        if (u < a) return u / a;
        if (decay <= 0) return sustain;
        // 4.6 time constants bring the fall to within 1% of the sustain level.
        return sustain + (1 - sustain) * std::exp(-4.6 * (u - a) / decay);
    };
    if (t < gateSeconds) return held(t);
    // The fade begins at whatever level was reached when the gate closed, even in mid-attack, so
    // short notes do not jump. Halfway through the release a quarter of that level is left.
    const double u = (t - gateSeconds) / std::max(release, 0.001);
    if (u >= 1) return 0;
    // Squared, so the fade leaves no corner where it meets silence.
    return held(std::max(gateSeconds, 0.0)) * (1 - u) * (1 - u);
}

// ---- filters ----------------------------------------------------------------

void OnePole::setCutoff(double hz, int sampleRate) {
    // The share of the distance to the input covered in one sample, between 0 and 1: 2500 Hz at
    // 22050 Hz gives about 0.51. The filter's memory is not touched, so it can be retuned while
    // running.
    a_ = static_cast<float>(
        1 - std::exp(-2 * kPi * std::clamp(hz, 1.0, 0.49 * sampleRate) / sampleRate));
}

float OnePole::lowPass(float x) {
    y_ += a_ * (x - y_);
    return y_;
}

void StateVariableFilter::set(double cutoffHz, double resonance, int sampleRate) {
    // tan() runs off to infinity at half the sample rate, so the cutoff is held just below it.
    const double g = std::tan(kPi * std::clamp(cutoffHz, 10.0, 0.49 * sampleRate) / sampleRate);
    // Damping: resonance 0 gives 2, 0.5 gives 1 and the limit of 0.98 gives 0.04. It never reaches
    // 0, where the filter would ring without end.
    k_ = 2 - 2 * std::clamp(resonance, 0.0, 0.98);
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// One call is one step in time, since it updates the two stored states; calling it twice for a
// sample would advance the filter twice. The three outputs add up to the input.
StateVariableFilter::Out StateVariableFilter::process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    // The band is scaled by k so its peak stays at 1 however sharp the resonance.
    return {static_cast<float>(v2), static_cast<float>(k_ * v1),
            static_cast<float>(x - k_ * v1 - v2)};
}

// ---- tones ------------------------------------------------------------------

Tone Tone::transposed(double ratio) const {
    // Scaling both pitches keeps the interval of a slide. An endHz of 0 stays 0, so a tone without
    // a slide does not gain one, and filter cutoffs are not moved.
    Tone t = *this;
    t.hz *= ratio;
    t.endHz *= ratio;
    return t;
}

namespace {

// From `from` to `to` evenly in octaves over `u` 0..1.
double glide(double from, double to, double u) {
    // A target of 0 means no glide. Otherwise `from` must be above 0, as it is the divisor. From
    // 170 to 48 the halfway value is 90.3, the geometric mean, and past u = 1 the target is held.
    if (to <= 0 || u <= 0) return from;
    return from * std::pow(to / from, std::min(u, 1.0));
}

}  // namespace

// Adds one tone on top of what `out` holds, from frame `start`. Oscillator and filters are made
// fresh for each call, so nothing carries over between tones.
void addTone(Buffer& out, size_t start, double gateSeconds, const Tone& tone, double volume) {
    const int rate = out.sampleRate;
    // The same 1 ms minimum release as in Adsr::level, so the last frames are those in which the
    // envelope reaches zero.
    const double length = std::max(gateSeconds, 0.0) + std::max(tone.env.release, 0.001);
    const size_t frames = out.framesFor(length);
    out.growTo(start + frames);

    Oscillator osc(tone.wave, tone.duty, tone.seed);
    OnePole onePole;
    StateVariableFilter svf;
    // One sweep time serves both pitch and cutoff; without one the sweep lasts as long as the
    // gate.
    const double pitchSweep = tone.sweepSeconds > 0 ? tone.sweepSeconds : gateSeconds;
    const bool cutoffMoves = tone.cutoffEndHz > 0;
    auto setFilter = [&](double hz) {
        if (tone.filter == Filter::OnePoleLowPass || tone.filter == Filter::OnePoleHighPass)
            onePole.setCutoff(hz, rate);
        else if (tone.filter != Filter::None)
            svf.set(hz, tone.resonance, rate);
    };
    // Needed even when the cutoff stands still, because the loop retunes only a moving one.
    setFilter(tone.cutoffHz);

    // Taken after growTo, which may have moved the samples.
    float* dst = out.samples.data() + start;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // With no sweep time at all the tone sits at its end pitch from the start, and the
        // division is avoided.
        double hz = glide(tone.hz, tone.endHz, pitchSweep > 0 ? t / pitchSweep : 1);
        if (tone.vibratoCents > 0) {
            // After its delay the vibrato takes 0.1 s to reach full depth, so it sets in without a
            // jolt.
            const double fadeIn = std::clamp((t - tone.vibratoDelay) / 0.1, 0.0, 1.0);
            hz *= std::exp2(tone.vibratoCents * fadeIn * std::sin(2 * kPi * tone.vibratoHz * t) /
                            1200);
        }
        // Retuning a filter costs a tan(); every 8 samples is smooth enough.
        if (cutoffMoves && i % 8 == 0)
            setFilter(glide(tone.cutoffHz, tone.cutoffEndHz, pitchSweep > 0 ? t / pitchSweep : 1));

        float x = osc.next(hz, rate);
        switch (tone.filter) {
            case Filter::None:
                break;
            case Filter::OnePoleLowPass:
                x = onePole.lowPass(x);
                break;
            case Filter::OnePoleHighPass:
                x = onePole.highPass(x);
                break;
            case Filter::LowPass:
                x = svf.process(x).low;
                break;
            case Filter::HighPass:
                x = svf.process(x).high;
                break;
            case Filter::BandPass:
                x = svf.process(x).band;
                break;
        }
        double level = tone.env.level(t, gateSeconds) * tone.gain * volume;
        // The cosine starts at 1, so a tone begins at full level and dips to 1 - depth: 0.6 leaves
        // 0.4 at the lowest.
        if (tone.tremoloDepth > 0)
            level *= 1 - tone.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * tone.tremoloHz * t));
        dst[i] += static_cast<float>(x * level);
    }
}

void addToneAt(Buffer& out, double atSeconds, double gateSeconds, const Tone& tone, double volume) {
    addTone(out, out.framesFor(atSeconds), gateSeconds, tone, volume);
}

// ---- pitch ------------------------------------------------------------------

double midiToHz(double note) {
    // Note 69 is 440 Hz and twelve notes double it, so note 60 is 261.6 Hz.
    return 440.0 * std::exp2((note - 69) / 12);
}

namespace {

// The semitone of a note letter above C, -1 for anything else.
int letterSemitone(char c) {
    switch (c) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

// Reads a letter and an optional # or b at `at` into `pc`, semitones above C
// (-1 for Cb up to 12 for B#).
bool readPitch(const std::string& s, size_t& at, int& pc) {
    // On failure `at` has not moved, so the caller can still take the rest of the text from it.
    if (at >= s.size() || letterSemitone(s[at]) < 0) return false;
    pc = letterSemitone(s[at++]);
    // Capital B is the note and small b the flat, so "Bbm" reads as B, flat, and leaves "m" for
    // the chord's quality.
    if (at < s.size() && (s[at] == '#' || s[at] == 'b')) pc += s[at++] == '#' ? 1 : -1;
    return true;
}

}  // namespace

int noteNumber(const std::string& name) {
    size_t at = 0;
    int pc = 0;
    if (!readPitch(name, at, pc) || at + 1 != name.size() ||
        !std::isdigit(static_cast<unsigned char>(name[at])))
        throw ScoreError("'" + name +
                         "' is not a note (a letter A-G, then # or b if sharp or flat, then an "
                         "octave 0-9, e.g. C4 or F#3)");
    // C4 is (4 + 1) * 12 + 0 = 60. The octave is that of the written letter, so Cb4 is 59, the
    // same key as B3.
    return (name[at] - '0' + 1) * 12 + pc;
}

// ---- sequencer --------------------------------------------------------------

namespace {

// The factor for a token marked with a quote, about 5 dB down.
constexpr double kSoftVelocity = 0.55;

// Chord tones by name ("C", "Am", "G7" ...), voiced close: every tone folded
// into the octave from F#3, so changes move by small steps.
std::vector<int> chordNotes(const std::string& name) {
    size_t at = 0;
    int root = 0;
    const bool named = readPitch(name, at, root);
    const std::string quality = name.substr(at);
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},  {"dim", {0, 3, 6}},
    };
    const auto q = kQualities.find(quality);
    if (!named || q == kQualities.end())
        throw ScoreError("'@" + name +
                         "' is not a chord (a root A-G with # or b, then nothing, m, 7, m7, maj7, "
                         "sus2, sus4 or dim)");
    std::vector<int> notes;
    // The folded notes run from 54 to 65, and the added 12 keeps the remainder positive even for
    // Cb. Dm gives 62, 65 and 57, sorted to 57 62 65; Bb gives 58 62 65, so only one tone moves,
    // by a semitone.
    for (int interval : q->second) notes.push_back(54 + (root + interval + 12 - 6) % 12);
    std::sort(notes.begin(), notes.end());
    return notes;
}

// What one token plays: notes for the part's own instrument and hits named by drum, which may
// stand side by side. They share a start, counted in beats from the start of the song, a length
// and a velocity.
struct Group {
    double beat = 0, beats = 0;
    std::vector<int> notes;  // pitched
    std::vector<std::string> hits;
    double velocity = 1;
    std::string where;
};

// Positions are products of doubles, and a step such as a third of a beat may miss a whole number
// by a hair.
bool isWhole(double x) {
    return std::abs(x - std::round(x)) < 1e-9;
}

// Stream formatting writes 3.5 where std::to_string would write 3.500000.
std::string beatText(double beats) {
    std::ostringstream s;
    s << beats;
    return s.str();
}

// The groups of notes of one part; `firstBeat` is where its section starts.
std::vector<Group> parsePart(const Song& song, const Section& section, const Part& part,
                             double firstBeat) {
    const std::string partName = "section " + section.name + ", part " +
                                 (part.instrument.empty() ? "(drums)" : part.instrument);
    // It always throws, so the code after a failed check may rely on what was checked.
    auto fail = [&](const std::string& where, const std::string& what) {
        throw ScoreError(where + ": " + what);
    };
    // Stays null for a drum part, which names no instrument of its own.
    const Instrument* instrument = nullptr;
    if (!part.instrument.empty()) {
        const auto it = song.instruments.find(part.instrument);
        if (it == song.instruments.end())
            fail(partName, "no instrument is called '" + part.instrument + "'");
        instrument = &it->second;
    }
    if (part.stepBeats <= 0) fail(partName, "the step must be longer than 0 beats");
    const double sectionBeats = static_cast<double>(section.bars) * song.beatsPerBar;

    std::vector<Group> groups;
    bool holding = false;  // the last token was a note that '-' may hold
    double step = 0;       // steps from the section's start
    std::istringstream in(part.notes);
    std::string token;
    for (int index = 1; in >> token; ++index) {
        const std::string where =
            partName + ", token " + std::to_string(index) + " '" + token + "'";
        const double beat = step * part.stepBeats;
        // A bar line takes no time; it only checks the position. `holding` is left alone, so '-'
        // can carry a note over into the next bar.
        if (token == "|") {
            if (!isWhole(beat / song.beatsPerBar))
                fail(where, "the bar line falls at beat " + beatText(beat) +
                                " of the section, not on a bar");
            continue;
        }
        if (token == ".") {
            holding = false;
            step += 1;
            continue;
        }
        if (token == "-") {
            if (!holding) fail(where, "'-' holds nothing (it follows a rest or starts the part)");
            // `holding` is true only after a token that made a group, so there is one to lengthen.
            groups.back().beats += part.stepBeats;
            step += 1;
            continue;
        }

        Group g;
        g.beat = firstBeat + beat;
        g.where = where;
        std::string body = token;
        // Taken off before the length is read, so the quote goes last, as in D2:2'. It softens
        // everything joined in the token.
        if (body.back() == '\'') {
            g.velocity = kSoftVelocity;
            body.pop_back();
        }
        int steps = 1;
        if (const size_t colon = body.find(':'); colon != std::string::npos) {
            const std::string count = body.substr(colon + 1);
            // Three digits at most, so std::stoi cannot overflow.
            if (count.empty() || count.size() > 3 ||
                !std::all_of(count.begin(), count.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
                std::stoi(count) < 1)
                fail(where, "':' takes a whole number of steps from 1");
            steps = std::stoi(count);
            body.resize(colon);
        }
        g.beats = steps * part.stepBeats;

        // getline drops an empty element at the end, so "k+" would pass as "k" if it were not
        // caught here. The check also makes sure that e[0] below exists.
        if (!body.empty() &&
            (body.front() == '+' || body.back() == '+' || body.find("++") != std::string::npos))
            fail(where, "an empty note between '+' signs");
        std::istringstream elements(body);
        std::string e;
        bool any = false;
        while (std::getline(elements, e, '+')) {
            any = true;
            // Case decides: notes begin with a capital or '@', hits with a small letter.
            if (std::islower(static_cast<unsigned char>(e[0]))) {
                const auto it = song.instruments.find(e);
                if (it == song.instruments.end())
                    fail(where, "no instrument is called '" + e + "'");
                if (it->second.pitched)
                    fail(where, "'" + e + "' is pitched; play it with notes in its own part");
                g.hits.push_back(e);
                continue;
            }
            if (!instrument) fail(where, "a note in a part that names no instrument");
            if (!instrument->pitched)
                fail(where, "'" + part.instrument + "' has no pitch; give it '" + part.instrument +
                                "' hits, not notes");
            // The pitch readers know only the name, so their message is thrown again with section,
            // part and token in front.
            try {
                if (e[0] == '@') {
                    const std::vector<int> chord = chordNotes(e.substr(1));
                    g.notes.insert(g.notes.end(), chord.begin(), chord.end());
                } else {
                    g.notes.push_back(noteNumber(e));
                }
            } catch (const ScoreError& bad) {
                fail(where, bad.what());
            }
        }
        if (!any) fail(where, "nothing to play");
        // Lowest first, also when notes and chords are joined with '+', because the arpeggio
        // climbs in this order.
        std::sort(g.notes.begin(), g.notes.end());
        groups.push_back(std::move(g));
        holding = true;
        step += steps;
    }
    const double length = step * part.stepBeats;
    // Each part must fill its section exactly. A missing or extra step is reported here and cannot
    // shift the music unnoticed.
    if (std::abs(length - sectionBeats) > 1e-9)
        fail(partName, "the part lasts " + beatText(length) + " beats; its section has " +
                           beatText(sectionBeats));
    return groups;
}

}  // namespace

double songBeats(const Song& song) {
    double beats = 0;
    for (const Section& s : song.sections) beats += static_cast<double>(s.bars) * song.beatsPerBar;
    return beats;
}

namespace {
// Kept as a fraction, 10669.35 at 124 BPM and 22050 Hz, so that each start is rounded by itself
// and errors do not add up over the song.
double framesPerBeat(const Song& song) {
    return song.sampleRate * 60.0 / song.bpm;
}
}  // namespace

size_t songFrames(const Song& song) {
    return static_cast<size_t>(std::llround(songBeats(song) * framesPerBeat(song)));
}

std::vector<NoteEvent> sequence(const Song& song) {
    // Checked before any parsing, since the tempo and the beats of a bar are divisors later on.
    if (song.bpm <= 0 || song.beatsPerBar < 1 || song.sampleRate < 8000)
        throw ScoreError(
            "a song needs a tempo above 0, at least one beat a bar and a sample rate "
            "of at least 8000 Hz");
    // Events come out section by section and part by part, not sorted by time; rendering adds
    // tones, so it does not need them sorted.
    std::vector<NoteEvent> events;
    double firstBeat = 0;
    for (const Section& section : song.sections) {
        if (section.bars < 1) throw ScoreError("section " + section.name + ": no bars");
        for (const Part& part : section.parts) {
            for (const Group& g : parsePart(song, section, part, firstBeat)) {
                for (const std::string& hit : g.hits)
                    events.push_back({g.beat, g.beats, hit, -1, g.velocity});
                if (g.notes.empty()) continue;
                // parsePart has already refused unknown names, and notes occur only in a part with
                // an instrument, so this lookup succeeds.
                const Instrument& inst = song.instruments.at(part.instrument);
                // A single note or a plain instrument: all tones start together for the full
                // length. It also keeps the period below from being 0.
                if (inst.arpBeats <= 0 || g.notes.size() < 2) {
                    for (int n : g.notes)
                        events.push_back({g.beat, g.beats, part.instrument, n, g.velocity});
                    continue;
                }
                // Up and down the chord without repeating the top or bottom tone.
                const size_t n = g.notes.size();
                const size_t period = 2 * n - 2;
                // The small addition saves the last note when a quotient falls just short: 0.3 /
                // 0.1 comes out a little below 3. Time left over that is shorter than one step
                // stays silent.
                const size_t count =
                    static_cast<size_t>(std::floor(g.beats / inst.arpBeats + 1e-9));
                for (size_t i = 0; i < count; ++i) {
                    const size_t k = i % period;
                    // Three tones have a period of 4: k = 0, 1, 2, 3 plays tones 0, 1, 2, 1 and
                    // then starts again.
                    const int note = g.notes[k < n ? k : period - k];
                    events.push_back({g.beat + static_cast<double>(i) * inst.arpBeats,
                                      inst.arpBeats, part.instrument, note, g.velocity});
                }
            }
        }
        firstBeat += static_cast<double>(section.bars) * song.beatsPerBar;
    }
    return events;
}

namespace {

// Adds everything past `frames` onto the start, as the next time round would.
void foldTail(Buffer& b, size_t frames) {
    // The tail is added once, so it may be at most one song long; a longer one would write past
    // the end of the loop.
    if (b.samples.size() > 2 * frames)
        throw ScoreError(
            "a sound rings on for longer than the whole song; the loop cannot hold it");
    b.growTo(frames);
    for (size_t i = frames; i < b.samples.size(); ++i) b.samples[i - frames] += b.samples[i];
    b.samples.resize(frames);
}

// The echo of a loop: run round twice so the second pass starts with the
// echoes the end of the first left behind, and keep that pass.
void echoLoop(Buffer& b, const Echo& echo, size_t delayFrames) {
    if (delayFrames == 0 || b.samples.empty()) return;
    // Holds the last `delayFrames` inputs with their feedback. Neither it nor `at` is reset
    // between the passes, which is what carries the echoes over the seam.
    std::vector<float> ring(delayFrames, 0.0f);
    OnePole dark;
    dark.setCutoff(echo.cutoffHz, b.sampleRate);
    std::vector<float> out(b.samples.size());
    size_t at = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < b.samples.size(); ++i) {
            const float x = b.samples[i];
            // Read before the slot is overwritten: it holds the signal from one delay ago.
            const float delayed = ring[at];
            // The low-pass sits in the feedback path, so the first repeat is as bright as the note
            // and each later one is darker.
            ring[at] = x + static_cast<float>(echo.feedback) * dark.lowPass(delayed);
            at = (at + 1) % delayFrames;
            // The second pass overwrites the first. The plain signal is included, so the caller
            // adds this buffer once and nothing more.
            out[i] = x + static_cast<float>(echo.wet) * delayed;
        }
    }
    b.samples = std::move(out);
}

// Spreads neighbouring event numbers into unrelated seeds. It depends on nothing but its
// arguments, so a song renders the same each time.
uint32_t mixSeed(uint32_t seed, size_t index) {
    uint32_t h = seed ^ static_cast<uint32_t>(index * 0x9e3779b1u);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

}  // namespace

// Renders one round of the song that can be repeated without a seam. sequence comes first because
// it also validates the tempo and rate that the lines after it divide by.
Buffer renderLoop(const Song& song) {
    const std::vector<NoteEvent> events = sequence(song);
    const double perBeat = framesPerBeat(song);
    const double secondsPerBeat = 60.0 / song.bpm;
    const size_t frames = songFrames(song);

    // Echoing instruments gather in `wet`, so the delay runs once over their sum and leaves the
    // others dry.
    Buffer dry{song.sampleRate, {}}, wet{song.sampleRate, {}};
    dry.growTo(frames);
    wet.growTo(frames);
    for (size_t i = 0; i < events.size(); ++i) {
        const NoteEvent& e = events[i];
        const Instrument& inst = song.instruments.at(e.instrument);
        const size_t start = static_cast<size_t>(std::llround(e.beat * perBeat));
        // A fixed gate wins over the written length; otherwise the note's length is cut by legato.
        // One beat at 124 BPM with legato 0.5 gives 0.242 s.
        const double gate =
            inst.gateSeconds > 0 ? inst.gateSeconds : e.beats * secondsPerBeat * inst.legato;
        for (const Instrument::Layer& layer : inst.layers) {
            Tone tone = layer.tone;
            // Dividing by the layer's own hz cancels it, so the layer lands on the note times its
            // ratio: note 57 with ratio 0.5 sounds at 110 Hz. Drums keep their written pitch.
            if (inst.pitched)
                tone = tone.transposed(midiToHz(e.note + inst.transpose) * layer.ratio / tone.hz);
            // Each hit its own noise, so a run of hats does not repeat one sample.
            tone.seed = mixSeed(layer.tone.seed, i);
            addTone(inst.echo ? wet : dry, start, gate, tone, e.velocity * inst.gain);
        }
    }
    // Folded before the echo, so that tails ringing over the seam are echoed too.
    foldTail(dry, frames);
    foldTail(wet, frames);
    echoLoop(wet, song.echo, static_cast<size_t>(std::llround(song.echo.delayBeats * perBeat)));
    for (size_t i = 0; i < frames; ++i) dry.samples[i] += wet.samples[i];
    return dry;
}

// ---- levels and files --------------------------------------------------------

double toDb(double amplitude) {
    // Zero has no logarithm; silence is reported as minus infinity.
    return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

double fromDb(double db) {
    return std::pow(10.0, db / 20);
}

Levels measure(const Buffer& b) {
    Levels l;
    l.seconds = b.seconds();
    const size_t n = b.samples.size();
    // An empty buffer returns here, before the divisions by n.
    if (n == 0) return l;
    double sum = 0;
    for (float s : b.samples) {
        l.peak = std::max(l.peak, static_cast<double>(std::abs(s)));
        sum += static_cast<double>(s) * s;
    }
    l.rms = std::sqrt(sum / static_cast<double>(n));
    // 50 ms, 2205 frames at 44100 Hz, or the whole sound if it is shorter.
    const size_t window = std::clamp<size_t>(b.framesFor(0.05), 1, n);
    // A running sum of squares: each step adds the new sample and drops the one that leaves the
    // window, so the cost does not grow with its length.
    double inWindow = 0, loudest = 0;
    for (size_t i = 0; i < n; ++i) {
        inWindow += static_cast<double>(b.samples[i]) * b.samples[i];
        if (i >= window)
            inWindow -= static_cast<double>(b.samples[i - window]) * b.samples[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, inWindow);
    }
    l.loudness = std::sqrt(std::max(loudest, 0.0) / static_cast<double>(window));
    return l;
}

double centroidHz(const Buffer& b, double atSeconds) {
    const size_t n = std::min<size_t>(1024, b.samples.size());
    if (n < 16) return 0;
    const size_t centre = b.framesFor(atSeconds);
    // Centres the block on the wanted time and pushes it back inside the buffer at either end.
    const size_t first = std::min(centre > n / 2 ? centre - n / 2 : 0, b.samples.size() - n);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] =
            b.samples[first + i] *
            (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1)));
    double weighted = 0, total = 0;
    // Starts at 1 to skip the constant offset. Bin k stands for k * rate / n Hz, so at 44100 Hz
    // and 1024 samples the bins are 43 Hz apart.
    for (size_t k = 1; k <= n / 2; ++k) {
        const std::complex<double> step =
            std::polar(1.0, -2 * kPi * static_cast<double>(k) / static_cast<double>(n));
        std::complex<double> w = 1, sum = 0;
        // Turning `w` by a fixed step saves computing a sine and cosine for every sample.
        for (size_t i = 0; i < n; ++i, w *= step) sum += x[i] * w;
        const double magnitude = std::abs(sum);
        weighted += magnitude * static_cast<double>(k) * b.sampleRate / static_cast<double>(n);
        total += magnitude;
    }
    return total > 1e-6 ? weighted / total : 0;
}

void normalize(Buffer& b, Measure by, double targetDb, double ceilingDb) {
    const Levels l = measure(b);
    const double level = by == Measure::Loudness ? l.loudness : l.rms;
    // Silence has no gain that would bring it to a level, so it is left as it is.
    if (level <= 0) return;
    // The smaller gain wins, so the ceiling holds even if the target is missed. At loudness 0.1
    // and peak 0.9, -14 dB asks for 2.0 but a -1 dB ceiling allows 0.99.
    const double gain = std::min(fromDb(targetDb) / level, fromDb(ceilingDb) / l.peak);
    for (float& s : b.samples) s = static_cast<float>(s * gain);
}

void trimTail(Buffer& b, double fadeSeconds) {
    // Half a 16-bit step: anything smaller would be written as 0 anyway.
    constexpr float kSilent = 0.5f / 32768;
    size_t end = b.samples.size();
    while (end > 0 && std::abs(b.samples[end - 1]) < kSilent) --end;
    b.samples.resize(end);
    const size_t fade = std::min(b.framesFor(fadeSeconds), end);
    // The factors fall in a straight line to 0 at the last sample: a fade of 4 uses 3/4, 2/4, 1/4,
    // 0.
    for (size_t i = 0; i < fade; ++i)
        b.samples[end - fade + i] *= static_cast<float>(fade - 1 - i) / static_cast<float>(fade);
}

std::vector<int16_t> toPcm16(const Buffer& b) {
    std::vector<int16_t> out(b.samples.size());
    // Clamped first, since a value beyond 1 would not fit in 16 bits. Full scale is 32767 both
    // ways, so -1 becomes -32767.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b.samples[i], -1.0f, 1.0f) * 32767));
    return out;
}

namespace {
// Low byte first, as WAV wants, whatever the byte order of the machine.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}
}  // namespace

std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The size of all that follows this field: 36 more header bytes and the data.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, static_cast<uint32_t>(sampleRate));
    put32(s, static_cast<uint32_t>(sampleRate) * 2);  // bytes a second
    put16(s, 2);                                      // bytes a frame
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    // The unsigned cast keeps the two's complement bits, so -1 is written as ff ff.
    for (int16_t v : samples) put16(s, static_cast<uint16_t>(v));
    return s;
}

void writeWav(const std::string& path, const Buffer& b) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // The error is not checked here: if the folder cannot be made, opening the temporary fails and
    // is reported below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Builds in several folders may write the same file at once: each writes
    // its own temporary and the rename swaps whole files.
    const fs::path temp = target.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = wavBytes(toPcm16(b), b.sampleRate);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, so that errors which show only when the buffer is flushed, such
        // as a full disk, are caught.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            throw std::runtime_error(path + ": cannot write the file");
        }
    }
    // The temporary lies in the same folder as the target, so the rename stays within one file
    // system.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error(path + ": cannot replace the file (" + ec.message() + ")");
    }
}

}  // namespace sfx
