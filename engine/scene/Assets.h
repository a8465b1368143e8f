#pragma once
// Authored content on disk: scenes (assets/scenes/NAME.json), templates
// (assets/templates/NAME.json), the project table of tags, layers and the
// build's scene list (assets/project.json), and data files pulled in with {"$include": "PATH"}.
// Templates are read and checked once, on first use, and kept.
// Assets made to read through another (the start-up check's) find what that
// one holds and keep only what they read themselves, which goes with them.
// What the build makes (the sounds, audio/gen/NAME.wav) lives in a second
// folder laid out the same way, so the build never writes into the sources.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class World;

struct Template {
    std::string name;        // as referenced, e.g. "track/Floor"
    std::string file;        // path relative to the assets folder
    std::string objectName;  // root object's name; copies get "(Clone)" appended
    nlohmann::json root;     // the root object's description, includes expanded
    // JSON pointer prefixes that came from included files, with those files.
    std::vector<std::pair<std::string, std::string>> includes;
};

// A JSON document with its includes expanded.
struct JsonDocument {
    std::string file;
    nlohmann::json root;
    std::vector<std::pair<std::string, std::string>> includes;
};

class Assets {
public:
    explicit Assets(std::filesystem::path root,
                    std::filesystem::path generatedRoot = defaultGeneratedRoot());
    // The same folders and project table as `lender`; a template it has
    // checked and an asset it has read or been put are found there, and what
    // is read anew is kept here only. `lender` must outlive this and gain no
    // template while this is in use.
    static std::unique_ptr<Assets> readingThrough(const Assets& lender);
    // $LANERUNNER_ASSETS if set, else the source tree's assets folder.
    static std::filesystem::path defaultRoot();
    // $LANERUNNER_GENERATED if set, else the build folder's generated-assets.
    static std::filesystem::path defaultGeneratedRoot();

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& generatedRoot() const { return generatedRoot_; }

    // Where a file named relative to the assets folder is on disk. One under
    // audio/gen/ comes from the generated folder when it is there (a fresh
    // build wins over an old copy), else from the assets folder.
    std::filesystem::path file(const std::string& relPath) const;

    // Reads and parses a JSON file (path relative to the assets folder),
    // expanding includes. Throws ContentError.
    JsonDocument readJson(const std::string& relPath) const;

    // A template by name, read and checked (built once, discarded) on first
    // use. Throws ContentError; a template that failed is not kept.
    const Template& templ(World& world, const std::string& name);
    bool hasTemplateFile(const std::string& name) const;

    // A loaded asset of type T (a clip, an animation controller, a material ...)
    // from a path relative to the assets folder, read once and kept. T provides
    //   static std::unique_ptr<T> loadAsset(Assets&, const std::string& path);
    // which throws ContentError for a bad file.
    template <class T>
    const T& get(const std::string& path) {
        const auto key = std::make_pair(std::type_index(typeid(T)), path);
        if (const void* held = find(key)) return *static_cast<const T*>(held);
        std::shared_ptr<T> asset(T::loadAsset(*this, path).release());
        const T& ref = *asset;
        loaded_.emplace(key, std::move(asset));
        return ref;
    }
    // Keeps an asset made in code (generated sounds, test fixtures) under a path.
    template <class T>
    const T& put(const std::string& path, std::unique_ptr<T> asset) {
        const T& ref = *asset;
        loaded_[std::make_pair(std::type_index(typeid(T)), path)] =
            std::shared_ptr<T>(asset.release());
        return ref;
    }
    bool fileExists(const std::string& relPath) const;
    // Why `relPath` cannot name a file of the assets folder, "" when it can.
    static std::string pathFault(const std::string& relPath);

    bool knownTag(std::string_view tag) const;
    std::optional<int> layerByName(std::string_view name) const;
    const std::vector<std::string>& tags() const { return tags_; }
    // The scenes of the build in index order (project.json's "scenes"), names
    // checked but not their files; empty when the project lists none.
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    // How many copies of a template its copy pool keeps ready, where
    // project.json's "copySpares" says (a template few copies of are out at once).
    std::optional<size_t> copySpares(std::string_view templateName) const;

private:
    using AssetKey = std::pair<std::type_index, std::string>;
    Assets() = default;
    const void* find(const AssetKey& key) const;
    const Template* lentTemplate(const std::string& name) const;
    void loadProject();
    const Assets* lender_ = nullptr;
    std::filesystem::path root_;
    std::filesystem::path generatedRoot_;
    std::vector<std::string> tags_;
    std::map<std::string, int, std::less<>> layers_;
    std::vector<std::string> buildScenes_;
    std::map<std::string, size_t, std::less<>> copySpares_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<AssetKey, std::shared_ptr<const void>> loaded_;
};

}  // namespace engine
