// Fuzzes the content loaders: the first byte picks an asset kind, the rest is
// that file's content. The file is written into a private copy of the assets
// folder and read through the entry the game uses for that kind, so it may
// refer to the real templates, materials, clips and pictures. Success and
// ContentError are the two answers; anything else is a finding.
//
// Kind bytes (any other byte picks kind byte % count, in this order):
//   s scene   t template   c clip   a animation controller   m material
//   o model   i item pattern   b building pattern   p project.json
//   x texture (PNG)   f font (TTF)   w sound (WAV or Ogg Vorbis)
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// A copy of the assets folder (the fuzzed files must not land in the source
// tree), and a folder of its own for project.json, which every Assets reads.
struct Roots {
    fs::path assets;
    fs::path project;
};

std::unique_ptr<engine::World> makeWorld(engine::Assets& assets) {
    engine::WorldConfig wc;
    wc.assets = &assets;
    wc.log = &fuzz::quietLog();
    auto world = std::make_unique<engine::World>(wc);
    // As the app does: made up front, not first from inside a component's hook.
    engine::renderWorldOf(*world);
    return world;
}

// A scene holding the run scene's track generator, with one of its pattern
// lists replaced by `include` alone, so a pattern is read by the scene loader
// and checked against the real templates as the run scene's patterns are.
void writePatternScene(const fs::path& assets, const char* scene, const char* field,
                       const char* include) {
    std::ifstream in(assets / "scenes/GamePlay.json");
    const nlohmann::json gamePlay = nlohmann::json::parse(in);
    for (const nlohmann::json& object : gamePlay["objects"])
        for (const nlohmann::json& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "PatternystemScrip") {
                nlohmann::json generator = component;
                generator[field] = nlohmann::json::array({{{"$include", include}}});
                const nlohmann::json out = {
                    {"objects", {{{"name", "PatternSystem"}, {"components", {generator}}}}}};
                std::ofstream(assets / scene) << out.dump(1);
                return;
            }
    std::fprintf(stderr, "no PatternystemScrip in scenes/GamePlay.json\n");
    std::exit(1);
}

constexpr std::string_view kCopyPrefix = "lr-fuzz-content-";

// A crash skips the clean-up at exit, and every copy is a few MB: copies whose
// process is gone (the pid is in the name) go when the next run starts.
void removeCopiesOfDeadRuns(const fs::path& tmp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kCopyPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + kCopyPrefix.size(), nullptr, 10);
        if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            fs::remove_all(entry.path(), ec);
    }
}

Roots makeRoots() {
    const fs::path tmp = "/tmp";
    removeCopiesOfDeadRuns(tmp);
    std::string pattern =
        (tmp / (std::string(kCopyPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    Roots r{fs::path(made) / "assets", fs::path(made) / "project"};
    fs::copy(engine::Assets::defaultRoot(), r.assets, fs::copy_options::recursive);
    for (const char* dir :
         {"templates/fuzz", "anim/fuzz", "materials/fuzz", "models/fuzz", "textures/fuzz",
          "fonts/fuzz", "audio/fuzz", "patterns/items", "patterns/buildings"})
        fs::create_directories(r.assets / dir);
    fs::create_directories(r.project);
    writePatternScene(r.assets, "scenes/FuzzItems.json", "patternItem",
                      "patterns/items/fuzz-input.json");
    writePatternScene(r.assets, "scenes/FuzzBuildings.json", "patternBuilding",
                      "patterns/buildings/fuzz-input.json");
    return r;
}

const Roots& roots() {
    // Never destroyed: the clean-up at exit still needs the path.
    static const Roots& r = *new Roots(makeRoots());
    static const bool cleanUp = [] {
        // The copy goes when the run ends (after a crash, when the next starts).
        return std::atexit([] {
                   std::error_code ec;
                   fs::remove_all(roots().assets.parent_path(), ec);
               }) == 0;
    }();
    (void)cleanUp;
    return r;
}

void write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Kind {
    char tag;
    const char* name;
    const char* file;  // relative to the assets copy (project.json: to its own folder)
    void (*load)(engine::Assets& assets, const std::string& file);
    // The file is only ever read through includes, which Assets does not keep,
    // so one Assets (and the real templates it has checked) serves every input.
    bool sharedAssets = false;
};

void loadScene(engine::Assets& assets, const std::string&) {
    auto world = makeWorld(assets);
    world->loadSceneNow("Fuzz");
}

void loadTemplate(engine::Assets& assets, const std::string&) {
    auto world = makeWorld(assets);
    // Read and checked, then one copy made, as a spawner would.
    const engine::Template& t = assets.templ(*world, "fuzz/Input");
    world->instantiate(t);
}

template <class T>
void loadAsset(engine::Assets& assets, const std::string& file) {
    assets.get<T>(file);
}

// A font is loaded as the widget overlay loads it (its own copy, as drawing
// bakes glyphs into it), then measured and drawn into its atlas as a text
// widget does: most glyph tables are only read then.
void loadFont(engine::Assets& assets, const std::string& file) {
    const std::unique_ptr<engine::Font> loaded = engine::Font::loadAsset(assets, file);
    engine::Font& font = *loaded;
    const std::string_view text = "Score 0123456789 AV \xc3\xa9";
    font.lineWidth(text, 40);
    font.lineHeight(40);
    engine::GlyphAtlas& atlas = font.atlas(40);
    for (size_t i = 0; i < text.size();)
        atlas.glyph(font.glyphIndex(engine::nextCodepoint(text, i)));
}

void loadItemPattern(engine::Assets& assets, const std::string&) {
    auto world = makeWorld(assets);
    world->loadSceneNow("FuzzItems");
}

void loadBuildingPattern(engine::Assets& assets, const std::string&) {
    auto world = makeWorld(assets);
    world->loadSceneNow("FuzzBuildings");
}

void loadProject(engine::Assets&, const std::string&) {
    engine::Assets project(roots().project);
}

constexpr Kind kKinds[] = {
    {'s', "scene", "scenes/Fuzz.json", loadScene},
    {'t', "template", "templates/fuzz/Input.json", loadTemplate},
    {'c', "clip", "anim/fuzz/Input.clip.json", loadAsset<engine::AnimationClip>},
    {'a', "controller", "anim/fuzz/Input.controller.json", loadAsset<engine::AnimatorController>},
    {'m', "material", "materials/fuzz/Input.mat.json", loadAsset<engine::Material>},
    {'o', "model", "models/fuzz/Input.model.json", loadAsset<engine::Model>},
    {'i', "item pattern", "patterns/items/fuzz-input.json", loadItemPattern, true},
    {'b', "building pattern", "patterns/buildings/fuzz-input.json", loadBuildingPattern, true},
    {'p', "project", "project.json", loadProject},
    {'x', "texture", "textures/fuzz/Input.png", loadAsset<engine::TextureImage>},
    {'f', "font", "fonts/fuzz/Input.ttf", loadFont},
    {'w', "sound", "audio/fuzz/Input.wav", loadAsset<engine::AudioClip>},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

const Kind& kindOf(uint8_t byte) {
    for (const Kind& k : kKinds)
        if (k.tag == byte) return k;
    return kKinds[byte % kKindCount];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    roots();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Kind& kind = kindOf(data[0]);
    if (fuzz::skipped(kind.tag)) return 0;
    const bool isProject = kind.load == loadProject;
    const fs::path file = (isProject ? roots().project : roots().assets) / kind.file;
    write(file, data + 1, size - 1);
    // Gone after the input, so the next one cannot refer to it.
    struct Remove {
        const fs::path& file;
        ~Remove() {
            std::error_code ec;
            fs::remove(file, ec);
        }
    } remove{file};
    try {
        if (kind.sharedAssets) {
            static engine::Assets shared(roots().assets);
            kind.load(shared, kind.file);
        } else {
            // A fresh Assets otherwise: it keeps what it has read.
            engine::Assets assets(roots().assets);
            kind.load(assets, kind.file);
        }
    } catch (const engine::ContentError& e) {
        // The answer for bad content.
        if (fuzz::verbose()) std::fprintf(stderr, "refused (%s): %s\n", kind.name, e.what());
    } catch (...) {
        fuzz::escaped(kind.name, std::current_exception());
    }
    return 0;
}
