#pragma once
// The command line of `lanerunner`: the game and its automation harness.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace engine {

struct AppOptions {
    std::string scene = "Main";
    std::filesystem::path dataDir;    // empty: the user's data directory
    std::filesystem::path assetsDir;  // empty: Assets::defaultRoot()
    bool headless = false;
    int64_t frames = -1;           // -1: until the player quits
    double dt = 1.0 / 60.0;        // headless frame time
    bool fixedDt = false;          // --dt given: the window steps by dt too, unpaced
    std::optional<uint64_t> seed;  // headless default 1; window default from the clock
    std::string inputFile;
    std::vector<std::string> watches;  // TYPE.FIELD, @NAME.position, @NAME.active
    std::string dumpFile;
    std::string screenshotFile;
    bool printPrefs = false;
    bool fullscreen = false;
    int windowWidth = 540, windowHeight = 960;  // --size, screen coordinates
    bool sizeGiven = false;  // without --size the window picks its own, and remembers it
    bool gles = false;       // an OpenGL ES 3.0 context, as on a phone
    bool noAds = false;      // no interstitials this run (the pref untouched)
    std::optional<RenderQuality> quality;  // --quality: this run only; else the stored one
    bool help = false;
};

// Parses the arguments (argv[0] excluded). On a bad command line returns
// nullopt and sets *error to a one-line reason.
std::optional<AppOptions> parseCommandLine(const std::vector<std::string>& args,
                                           std::string* error);

// One usage line per option, for --help and bad command lines.
const char* usageText();

// $XDG_DATA_HOME/lanerunner, else ~/.local/share/lanerunner.
std::filesystem::path defaultDataDir();

}  // namespace engine
