/*
 * Turns the argument list into AppOptions and works out a default folder for player data.
 * parseCommandLine walks the arguments once, each option filling its own field or failing with a
 * reason in *error; rules that span options, and the checks of paths, wait until the walk is over,
 * so options may come in any order. The path helpers return an empty string for a good path and
 * the reason otherwise. usageText is kept apart from the parser, so a new option must be added to
 * both by hand.
 */
#include "engine/app/CommandLine.h"

#include <unistd.h>

#include <cstdlib>

namespace engine {

namespace {
// Takes the whole string as a base-10 number or nothing. strtoll stops at the first character it
// cannot use, so *end must be the terminator: "12x" stops at the x and is refused.
bool parseInt(const std::string& s, int64_t* out) {
    // strtoll reads an empty string as 0 with end on the terminator, which the test below would
    // accept.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an older error would look
    // like one of this call.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}
// Same scheme as parseInt. strtod also takes "nan" and "inf", so the caller has to check the
// range.
bool parseDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}
// The error_code overloads turn a failed lookup into false instead of an exception, so every fault
// comes back as a reason.
std::string readableFile(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "a folder, not a file";
    if (!std::filesystem::exists(file, ec)) return "no such file";
    if (::access(file.c_str(), R_OK) != 0) return "cannot be read";
    return {};
}

// The file need not exist yet; then its folder must be writable, since creating a file adds an
// entry there. For a new "out/run.json" that is "out"; if the file is there, its own permission
// decides.
std::string writableFile(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "a folder, not a file";
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare name such as "run.json" has no parent path, which means the current folder.
    if (parent.empty()) parent = ".";
    if (!std::filesystem::is_directory(parent, ec)) return "no folder " + parent.string();
    const bool exists = std::filesystem::exists(file, ec);
    if (::access(exists ? file.c_str() : parent.c_str(), W_OK) != 0) return "cannot be written";
    return {};
}
}  // namespace

const char* usageText() {
    return "usage: lanerunner [--scene NAME] [--data-dir DIR] [--assets DIR] [--fullscreen]\n"
           "                  [--size WIDTHxHEIGHT] [--gles] [--no-ads]\n"
           "                  [--quality High|Fast|Auto]\n"
           "                  [--headless] [--frames N] [--dt SECONDS] [--seed K]\n"
           "                  [--input FILE] [--watch TYPE.FIELD | --watch "
           "@OBJECT.position|active | --watch @OBJECT/TYPE.FIELD]...\n"
           "                  [--dump FILE] [--screenshot FILE.png] [--prefs] [--help]\n"
           "  --size     window size in screen coordinates (default: the largest 9:16\n"
           "             that fits the screen, then the size and place it was closed at)\n"
           "  --gles     draw on an OpenGL ES 3.0 context instead of OpenGL 3.3 core\n"
           "  --no-ads   no interstitial ads this run (rewarded videos stay: the player\n"
           "             asks for them); the saved setting is left as it is\n"
           "  --quality  High: real-time shadows, multisampling on a GPU; Fast: baked\n"
           "             shadows; Auto (default): Fast on a software rasteriser\n"
           "  --dt       fixed frame time; with the window too, frames then run unpaced\n"
           "             and the seed is 1 unless --seed gives one (repeatable pictures)\n";
}

std::optional<AppOptions> parseCommandLine(const std::vector<std::string>& args,
                                           std::string* error) {
    AppOptions o;
    auto fail = [&](std::string why) -> std::optional<AppOptions> {
        *error = std::move(why);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop's ++i steps past
        // both. The text is not looked at: "--scene --gles" names the scene "--gles". False, with
        // i unmoved, when the option comes last.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--prefs") {
            o.printPrefs = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else if (a == "--quality") {
            const std::optional<RenderQuality> q =
                value(&v) ? qualityFromName(v) : std::optional<RenderQuality>();
            if (!q) return fail("--quality needs High, Fast or Auto");
            o.quality = q;
        } else if (a == "--size") {
            int64_t w = 0, h = 0;
            // For "1280x720" x is 4, giving "1280" and "720". A missing value counts as no x
            // found, and "1280x" fails because parseInt refuses the empty second half. The upper
            // limit also keeps the casts to int exact.
            const auto x = value(&v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !parseInt(v.substr(0, x), &w) ||
                !parseInt(v.substr(x + 1), &h) || w < 1 || h < 1 || w > 16384 || h > 16384)
                return fail("--size needs WIDTHxHEIGHT, e.g. 1280x720");
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(&v) || v.empty()) return fail("--scene needs a scene name");
            o.scene = v;
        } else if (a == "--data-dir") {
            if (!value(&v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!value(&v) || v.empty()) return fail("--assets needs a directory");
            o.assetsDir = v;
        } else if (a == "--frames") {
            int64_t n;
            if (!value(&v) || !parseInt(v, &n) || n < 0)
                return fail("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (a == "--dt") {
            double d;
            // Written !(d > 0) because a NaN fails every comparison and would slip past d <= 0.
            if (!value(&v) || !parseDouble(v, &d) || !(d > 0) || d > 1)
                return fail("--dt needs a frame time in seconds, above 0 and at most 1");
            o.dt = d;
            o.fixedDt = true;
        } else if (a == "--seed") {
            int64_t n;
            if (!value(&v) || !parseInt(v, &n) || n < 0)
                return fail("--seed needs a whole number >= 0");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--input") {
            if (!value(&v) || v.empty()) return fail("--input needs a file");
            o.inputFile = v;
        } else if (a == "--watch") {
            if (!value(&v))
                return fail("--watch needs TYPE.FIELD or @OBJECT.position / @OBJECT.active");
            // The last dot splits target from member, so a type or object name may itself hold
            // dots. An empty value has no dot and fails here too.
            const auto dot = v.rfind('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == v.size())
                return fail(
                    "--watch needs TYPE.FIELD or @OBJECT.position / @OBJECT.active, not \"" + v +
                    "\"");
            if (v[0] == '@') {
                // @OBJECT/TYPE.FIELD reads a component of that object.
                const auto slash = v.find('/');
                const std::string what = v.substr(dot + 1);
                if (slash != std::string::npos) {
                    // In "@Player/Runner.speed" the slash is at 7 and the dot at 14, which passes.
                    // A slash at 1 leaves no object name; slash + 1 >= dot means an empty type, or
                    // a slash after the dot.
                    if (slash == 1 || slash + 1 >= dot)
                        return fail(
                            "--watch @OBJECT/TYPE.FIELD needs an object, a type and a field, "
                            "not \"" +
                            v + "\"");
                } else if (what != "position" && what != "active") {
                    return fail("--watch @OBJECT takes .position, .active or /TYPE.FIELD, not \"" +
                                v + "\"");
                }
            }
            // Repeated --watch options add up, where a repeated --scene or --dump keeps the last
            // value. Only the shape is checked here; a target that does not exist shows as null in
            // the dump.
            o.watches.push_back(v);
        } else if (a == "--dump") {
            if (!value(&v) || v.empty()) return fail("--dump needs a file");
            o.dumpFile = v;
        } else if (a == "--screenshot") {
            if (!value(&v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshotFile = v;
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    // Without a window there is nobody to quit the run, so it needs a frame count; a negative one
    // means --frames was not given.
    if (o.headless && o.frames < 0) return fail("--headless needs --frames N");
    if (o.headless && !o.screenshotFile.empty())
        return fail("--screenshot needs the window (no --headless)");
    if (!o.watches.empty() && o.dumpFile.empty()) return fail("--watch needs --dump FILE");
    // Files are checked now, so a run never ends on a path it was given.
    if (!o.inputFile.empty())
        if (std::string why = readableFile(o.inputFile); !why.empty())
            return fail("--input " + o.inputFile + ": " + why);
    if (!o.assetsDir.empty() && !std::filesystem::is_directory(o.assetsDir))
        return fail("--assets " + o.assetsDir.string() + ": no such folder");
    // A data folder that does not exist yet passes; only something else in its place is refused.
    if (!o.dataDir.empty() && std::filesystem::exists(o.dataDir) &&
        !std::filesystem::is_directory(o.dataDir))
        return fail("--data-dir " + o.dataDir.string() + ": not a folder");
    for (const auto& [option, file] :
         {std::pair{"--dump", &o.dumpFile}, std::pair{"--screenshot", &o.screenshotFile}})
        if (!file->empty())
            if (std::string why = writableFile(*file); !why.empty())
                return fail(std::string(option) + " " + *file + ": " + why);
    return o;
}

// A variable that is set but empty counts as unset. With neither variable the result depends on
// the folder the program is started from.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lanerunner";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lanerunner";
    return std::filesystem::current_path() / "lanerunner-data";
}

}  // namespace engine
