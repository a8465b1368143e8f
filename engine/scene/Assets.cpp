#include "engine/scene/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Names from content or the command line stay inside the assets folder.
bool safeRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos) return false;
    const fs::path p(rel);
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string lineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string escapeKey(const std::string& key) {
    std::string out;
    for (char ch : key) out += ch == '~' ? "~0" : ch == '/' ? "~1" : std::string(1, ch);
    return out;
}

}  // namespace

Assets::Assets(fs::path root, fs::path generatedRoot)
    : root_(std::move(root)), generatedRoot_(std::move(generatedRoot)) {
    loadProject();
}

fs::path Assets::defaultRoot() {
    if (const char* env = std::getenv("LANERUNNER_ASSETS"); env && *env) return env;
    return LR_ASSETS_DIR;
}

fs::path Assets::defaultGeneratedRoot() {
    if (const char* env = std::getenv("LANERUNNER_GENERATED"); env && *env) return env;
    return LR_GENERATED_ASSETS_DIR;
}

fs::path Assets::file(const std::string& relPath) const {
    if (relPath.starts_with("audio/gen/") && !generatedRoot_.empty()) {
        fs::path made = generatedRoot_ / relPath;
        if (fs::is_regular_file(made)) return made;
    }
    return root_ / relPath;
}

JsonDocument Assets::readJson(const std::string& relPath) const {
    if (!safeRelative(relPath))
        throw ContentError(relPath, "", "not a path inside the assets folder");
    JsonDocument doc;
    doc.file = relPath;

    struct Reader {
        const Assets& assets;
        JsonDocument& doc;
        std::vector<std::string> chain;

        json parseFile(const std::string& rel) {
            std::ifstream in(assets.root_ / rel, std::ios::binary);
            if (!in) throw ContentError(rel, "", "cannot read the file");
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string text = buffer.str();
            try {
                return json::parse(text);
            } catch (const json::parse_error& e) {
                throw ContentError(
                    rel, "",
                    "malformed JSON at " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0));
            }
        }

        // `pointer` is the path in the whole document; `base` is where `file`
        // begins in it, so a fault names the path inside the file it is in.
        void expand(json& j, const std::string& pointer, const std::string& file,
                    const std::string& base) {
            if (j.is_object()) {
                if (j.size() == 1 && j.contains("$include")) {
                    const std::string here = pointer.substr(base.size()) + "/$include";
                    const json& target = j["$include"];
                    if (!target.is_string())
                        throw ContentError(file, here, "$include needs a file name");
                    const std::string rel = target.get<std::string>();
                    if (!safeRelative(rel))
                        throw ContentError(file, here,
                                           "$include must name a file inside the assets folder");
                    for (const auto& f : chain)
                        if (f == rel)
                            throw ContentError(file, here, "$include of \"" + rel + "\" loops");
                    if (!fs::is_regular_file(assets.root_ / rel))
                        throw ContentError(file, here, "no file \"" + rel + "\" to include");
                    chain.push_back(rel);
                    json included = parseFile(rel);
                    doc.includes.emplace_back(pointer, rel);
                    expand(included, pointer, rel, pointer);
                    chain.pop_back();
                    j = std::move(included);
                    return;
                }
                for (auto it = j.begin(); it != j.end(); ++it)
                    expand(it.value(), pointer + "/" + escapeKey(it.key()), file, base);
            } else if (j.is_array()) {
                for (size_t i = 0; i < j.size(); ++i)
                    expand(j[i], pointer + "/" + std::to_string(i), file, base);
            }
        }
    } reader{*this, doc, {relPath}};

    doc.root = reader.parseFile(relPath);
    reader.expand(doc.root, "", relPath, "");
    return doc;
}

bool Assets::fileExists(const std::string& relPath) const {
    return safeRelative(relPath) && fs::is_regular_file(file(relPath));
}

bool Assets::hasTemplateFile(const std::string& name) const {
    return safeRelative(name) && fs::is_regular_file(root_ / "templates" / (name + ".json"));
}

const Template& Assets::templ(World& world, const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    if (!safeRelative(name)) throw ContentError("templates/" + name, "", "bad template name");

    JsonDocument doc = readJson("templates/" + name + ".json");
    auto t = std::make_unique<Template>();
    t->name = name;
    t->file = doc.file;
    t->root = std::move(doc.root);
    t->includes = std::move(doc.includes);
    if (t->root.is_object() && t->root.contains("name") && t->root["name"].is_string())
        t->objectName = t->root["name"].get<std::string>();
    else
        t->objectName = fs::path(name).filename().string();

    // Kept before the check, so a template that refers to itself (or to one
    // that refers back) is not read twice.
    Template& ref = *t;
    templates_.emplace(name, std::move(t));
    try {
        std::unique_ptr<Object> trial = buildTemplate(world, ref, true);
    } catch (...) {
        templates_.erase(name);
        throw;
    }
    return ref;
}

void Assets::loadProject() {
    tags_ = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
             "MainCamera", "Player",  "GameController"};
    layers_ = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    if (!fs::is_regular_file(root_ / "project.json")) return;
    const JsonDocument doc = readJson("project.json");
    const json& j = doc.root;
    if (!j.is_object()) throw ContentError(doc.file, "", "expected an object");
    if (j.contains("tags")) {
        if (!j["tags"].is_array())
            throw ContentError(doc.file, "/tags", "expected a list of names");
        for (size_t i = 0; i < j["tags"].size(); ++i) {
            const json& tag = j["tags"][i];
            if (!tag.is_string())
                throw ContentError(doc.file, "/tags/" + std::to_string(i), "expected a name");
            if (!knownTag(tag.get<std::string>())) tags_.push_back(tag.get<std::string>());
        }
    }
    if (j.contains("layers")) {
        if (!j["layers"].is_object())
            throw ContentError(doc.file, "/layers", "expected an object of name: number");
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
            if (!it.value().is_number_integer() || it.value().get<int>() < 0 ||
                it.value().get<int>() > 31)
                throw ContentError(doc.file, "/layers/" + escapeKey(it.key()),
                                   "expected a layer number from 0 to 31");
            layers_[it.key()] = it.value().get<int>();
        }
    }
}

bool Assets::knownTag(std::string_view tag) const {
    for (const auto& t : tags_)
        if (t == tag) return true;
    return false;
}

std::optional<int> Assets::layerByName(std::string_view name) const {
    auto it = layers_.find(name);
    if (it == layers_.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
