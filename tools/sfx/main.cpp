// sfxgen: renders the game's sounds to WAV files, or reports their levels so
// they can be checked without listening.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/sfx/Sounds.h"
#include "tools/sfx/Synth.h"

namespace {

// The first argument picks the mode and the rest name sounds, or stand for the whole list when
// there are none. main turns each name into a Sound pointer before anything is rendered, so one
// misspelt name stops the run with no file written. From there the sounds are either rendered and
// written one by one, or handed to report, which prints a table and then a breakdown by section
// for those that have a score. The exit code is 2 for a bad command line, 1 for an exception while
// rendering, reporting or writing, and 0 otherwise.
const char* kUsage =
    "usage: sfxgen --out DIR [NAME...]   write NAME.wav into DIR (every sound when none is named)\n"
    "       sfxgen --report [NAME...]    print length, peak, RMS, loudness and brightness\n"
    "       sfxgen --list                name every sound\n";

int usage(const std::string& problem) {
    std::fprintf(stderr, "sfxgen: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

std::string db(double amplitude) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f dBFS", sfx::toDb(amplitude));
    return s;
}

// The largest step between neighbouring samples in [from, to).
double largestStep(const std::vector<float>& s, size_t from, size_t to) {
    double step = 0;
    // Starts one past `from` so both samples of each pair lie inside the range; a range of fewer
    // than two samples gives 0.
    for (size_t i = from + 1; i < to; ++i)
        step = std::max(step, static_cast<double>(std::abs(s[i] - s[i - 1])));
    return step;
}

void reportMusic(const std::string& name, const sfx::Buffer& b, const sfx::Song& song) {
    const double secondsPerBeat = 60.0 / song.bpm;
    std::printf("\n%s by section (%g BPM, %zu notes):\n\n", name.c_str(), song.bpm,
                sfx::sequence(song).size());
    std::printf("| Section | From | To | RMS | Peak |\n|---|---|---|---|---|\n");
    double beat = 0;
    for (const sfx::Section& section : song.sections) {
        // At 120 BPM a beat lasts 0.5 s, so 8 bars of 4 beats starting at beat 0 end at beat 32,
        // or 16 s.
        const double endBeat = beat + static_cast<double>(section.bars) * song.beatsPerBar;
        sfx::Buffer part{b.sampleRate, {}};
        // Frames come from the running beat, not from adding up section lengths, so rounding does
        // not build up from one section to the next.
        const size_t from = b.framesFor(beat * secondsPerBeat);
        const size_t to = std::min(b.framesFor(endBeat * secondsPerBeat), b.samples.size());
        part.samples.assign(b.samples.begin() + static_cast<std::ptrdiff_t>(from),
                            b.samples.begin() + static_cast<std::ptrdiff_t>(to));
        const sfx::Levels l = sfx::measure(part);
        std::printf("| %s | %.1f s | %.1f s | %s | %s |\n", section.name.c_str(),
                    beat * secondsPerBeat, endBeat * secondsPerBeat, db(l.rms).c_str(),
                    db(l.peak).c_str());
        beat = endBeat;
    }
    const size_t n = b.samples.size();
    const size_t near = b.framesFor(0.05);
    // Played as a loop, the last sample is followed by the first. A step here well above `around`
    // would be heard as a click.
    const double join = std::abs(b.samples.front() - b.samples.back());
    const double around =
        std::max(largestStep(b.samples, n - near, n), largestStep(b.samples, 0, near));
    std::printf(
        "\nLoop join: the last sample steps %.4f to the first; the largest step within "
        "50 ms either side is %.4f.\n",
        join, around);
}

int report(const std::vector<const sfx::Sound*>& chosen) {
    std::printf(
        "| Sound | Rate | Length | Peak | RMS | Loudest 50 ms | Brightness 10%% / 50%% / "
        "90%% |\n|---|---|---|---|---|---|---|\n");
    // Holds the rendered music until the table is finished, so the section tables do not break up
    // its rows and nothing is rendered twice.
    std::vector<std::pair<const sfx::Sound*, sfx::Buffer>> musics;
    for (const sfx::Sound* s : chosen) {
        sfx::Buffer b = s->render();
        const sfx::Levels l = sfx::measure(b);
        std::printf("| %s | %d Hz | %.3f s | %s | %s | %s | %.0f / %.0f / %.0f Hz |\n",
                    s->name.c_str(), b.sampleRate, l.seconds, db(l.peak).c_str(), db(l.rms).c_str(),
                    db(l.loudness).c_str(), sfx::centroidHz(b, 0.1 * l.seconds),
                    sfx::centroidHz(b, 0.5 * l.seconds), sfx::centroidHz(b, 0.9 * l.seconds));
        // The move has to come after the row is printed, which still reads `b`.
        if (s->score) musics.emplace_back(s, std::move(b));
    }
    for (const auto& [s, b] : musics) reportMusic(s->name, b, s->score());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("nothing to do");
    const std::string& mode = args[0];
    if (mode == "--help" || mode == "-h") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (mode == "--list") {
        if (args.size() > 1) return usage("--list takes no names");
        for (const sfx::Sound& s : sfx::sounds())
            std::printf("%-13s %s\n", s.name.c_str(), s.what.c_str());
        return 0;
    }
    if (mode != "--out" && mode != "--report") return usage("unknown option '" + mode + "'");

    size_t first = 1;
    std::string outDir;
    if (mode == "--out") {
        // A sound name given here is taken as the folder; only an empty argument or one starting
        // with a dash is refused.
        if (args.size() < 2 || args[1].empty() || args[1][0] == '-')
            return usage("--out needs a folder");
        outDir = args[1];
        first = 2;
    }
    std::vector<const sfx::Sound*> chosen;
    for (size_t i = first; i < args.size(); ++i) {
        const sfx::Sound* s = sfx::findSound(args[i]);
        if (!s) return usage("no sound is called '" + args[i] + "' (see --list)");
        chosen.push_back(s);
    }
    // These pointers are used after the loop, so the list behind sounds() must outlive it.
    if (chosen.empty())
        for (const sfx::Sound& s : sfx::sounds()) chosen.push_back(&s);

    // The first exception ends the run: later sounds are skipped, and files already written stay.
    try {
        if (mode == "--report") return report(chosen);
        for (const sfx::Sound* s : chosen) {
            const std::string path = outDir + "/" + s->name + ".wav";
            sfx::writeWav(path, s->render());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
