/*
 * Locates content files on disk, reads them and keeps what has been read. The constructor fixes
 * the two folders and fills the project tables from project.json, so a bad project file makes
 * construction throw. JSON goes through readJson, which checks the path, parses with
 * parseContentJson and replaces include objects by the files they name; templ adds a trial build
 * and a cache on top. An instance from readingThrough copies the tables and, after its own caches,
 * searches its chain of lenders, but stores new entries in itself.
 */
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Names from content or the command line stay inside the assets folder.
bool safeRelative(const std::string& rel) {
    // The system would read a NUL as the end of the name.
    if (rel.empty() || rel.front() == '/' ||
        rel.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        return false;
    // The check goes by whole path parts: "a..b/c" passes, while "a/../b" is refused even though
    // it would end up inside the folder.
    const fs::path p(rel);
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Makes a key one JSON pointer segment: "a/b" becomes "a~1b" and "a~b" becomes "a~0b". readJson
// counts the slashes of a pointer to get a depth, so a slash inside a key must not stay bare.
std::string escapeKey(const std::string& key) {
    std::string out;
    for (char ch : key) out += ch == '~' ? "~0" : ch == '/' ? "~1" : std::string(1, ch);
    return out;
}

// A JSON pointer as a message shows it, segment by segment.
std::string shownPath(const std::string& pointer) {
    std::string out;
    // Starts past the leading slash. The empty pointer of a whole document skips the loop and
    // gives "", while "<=" lets "/a/" keep its last, empty segment.
    size_t start = 1;
    while (start <= pointer.size()) {
        const size_t end = std::min(pointer.find('/', start), pointer.size());
        out += "/" + shownText(std::string_view(pointer).substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The folder by its real path, so a folder reached through a link still
// holds the paths found inside it.
fs::path realRoot(fs::path root) {
    // With an error code, canonical does not throw for a folder that cannot be resolved; the path
    // is then kept as given.
    std::error_code ec;
    fs::path real = fs::canonical(root, ec);
    return ec ? root : real;
}

}  // namespace

Assets::Assets(fs::path root, fs::path generatedRoot)
    : root_(realRoot(std::move(root))), generatedRoot_(std::move(generatedRoot)) {
    loadProject();
}

// The default constructor is private, which make_unique cannot reach, hence the plain new. The
// tables are copied, so project.json is not read again; the lender is held by bare pointer and not
// owned.
std::unique_ptr<Assets> Assets::readingThrough(const Assets& lender) {
    std::unique_ptr<Assets> a(new Assets());
    a->root_ = lender.root_;
    a->generatedRoot_ = lender.generatedRoot_;
    a->tags_ = lender.tags_;
    a->layers_ = lender.layers_;
    a->buildScenes_ = lender.buildScenes_;
    a->copySpares_ = lender.copySpares_;
    a->lender_ = &lender;
    return a;
}

// The nearest instance wins, so an asset put here hides one the lender holds under the same key.
// The key carries the type as well as the path, which is what lets get cast the untyped pointer
// back to T.
const void* Assets::find(const AssetKey& key) const {
    for (const Assets* a = this; a; a = a->lender_)
        if (auto it = a->loaded_.find(key); it != a->loaded_.end()) return it->second.get();
    return nullptr;
}

const Template* Assets::lentTemplate(const std::string& name) const {
    // Starts at the lender because templ has already searched this instance's own templates.
    for (const Assets* a = lender_; a; a = a->lender_)
        if (auto it = a->templates_.find(name); it != a->templates_.end()) return it->second.get();
    return nullptr;
}

fs::path Assets::defaultRoot() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("LANERUNNER_ASSETS"); env && *env) return env;
    return LR_ASSETS_DIR;
}

fs::path Assets::defaultGeneratedRoot() {
    if (const char* env = std::getenv("LANERUNNER_GENERATED"); env && *env) return env;
    return LR_GENERATED_ASSETS_DIR;
}

fs::path Assets::file(const std::string& relPath) const {
    // The whole relative path is repeated under the generated folder: "audio/gen/Jump.wav" is
    // looked for at generatedRoot_/audio/gen/Jump.wav. An empty generated root turns this step
    // off.
    if (relPath.starts_with("audio/gen/") && !generatedRoot_.empty()) {
        fs::path made = generatedRoot_ / relPath;
        if (fs::is_regular_file(made)) return made;
    }
    return root_ / relPath;
}

JsonDocument Assets::readJson(const std::string& relPath) const {
    if (!safeRelative(relPath))
        throw ContentError(ContentError::BadValue, relPath, "",
                           "not a path inside the assets folder");
    JsonDocument doc;
    doc.file = relPath;

    struct Reader {
        const Assets& assets;
        JsonDocument& doc;
        // The files being expanded, outermost first. It begins with the document itself, so a file
        // that includes itself is caught at the first step.
        std::vector<std::string> chain;

        // `depth`: the containers around the place the file goes in the document.
        json parseFile(const std::string& rel, size_t depth) {
            // A folder opens as a stream too, and reads as nothing.
            if (!fs::is_regular_file(assets.root_ / rel))
                throw ContentError(ContentError::MissingFile, rel, "", "cannot read the file");
            std::ifstream in(assets.root_ / rel, std::ios::binary);
            if (!in) throw ContentError(ContentError::MissingFile, rel, "", "cannot read the file");
            std::stringstream buffer;
            buffer << in.rdbuf();
            return parseContentJson(buffer.str(), rel, depth);
        }

        // `pointer` is the path in the whole document; `base` is where `file`
        // begins in it, so a fault names the path inside the file it is in.
        void expand(json& j, const std::string& pointer, const std::string& file,
                    const std::string& base) {
            if (j.is_object()) {
                // An object is replaced when $include is its sole member. With another key beside
                // it, it is walked as ordinary data and "$include" stays in the result.
                if (j.size() == 1 && j.contains("$include")) {
                    // Cuts off the part of the pointer that lies outside the current file. For a
                    // file included at "/a/b", a fault at "/a/b/c" is shown as "/c/$include".
                    const std::string here = shownPath(pointer.substr(base.size())) + "/$include";
                    const json& target = j["$include"];
                    if (!target.is_string())
                        throw ContentError(ContentError::BadValue, file, here,
                                           "$include needs a file name");
                    const std::string rel = target.get<std::string>();
                    if (!safeRelative(rel))
                        throw ContentError(ContentError::BadValue, file, here,
                                           "$include must name a file inside the assets folder");
                    // Compares with the files still open, so including one file twice side by side
                    // is allowed; just a file inside itself, directly or through others, is a
                    // loop.
                    for (const auto& f : chain)
                        if (f == rel)
                            throw ContentError(ContentError::BrokenInvariant, file, here,
                                               "$include of " + inQuotes(rel) + " loops");
                    if (!fs::is_regular_file(assets.root_ / rel))
                        throw ContentError(ContentError::UnknownName, file, here,
                                           "no file " + inQuotes(rel) + " to include");
                    chain.push_back(rel);
                    // Each slash of the pointer stands for one enclosing container: a file
                    // included at "/children/0" starts at depth 2. This makes the nesting limit
                    // hold for the assembled document, not for each file alone.
                    json included = parseFile(
                        rel, static_cast<size_t>(std::count(pointer.begin(), pointer.end(), '/')));
                    // Recorded before going deeper, so an outer include comes ahead of those
                    // inside it, even where both have the same pointer.
                    doc.includes.emplace_back(pointer, rel);
                    expand(included, pointer, rel, pointer);
                    chain.pop_back();
                    // Destroys the object that `target` points into; `rel` is a copy made earlier
                    // for that reason.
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

    doc.root = reader.parseFile(relPath, 0);
    reader.expand(doc.root, "", relPath, "");
    return doc;
}

std::string Assets::pathFault(const std::string& relPath) {
    // Asked first because safeRelative refuses an empty path too, and would give it the more
    // general message.
    if (relPath.empty()) return "expected a file path, found \"\"";
    if (!safeRelative(relPath))
        return inQuotes(relPath) + " is not a path inside the assets folder";
    // safeRelative lets a trailing slash through, so "audio/" has to be caught here. The disk is
    // not consulted: a path without a fault may still name no file.
    if (relPath.back() == '/') return inQuotes(relPath) + " is a folder, not a file";
    return {};
}

bool Assets::fileExists(const std::string& relPath) const {
    // Goes through file(), so a sound found just in the generated folder counts as existing.
    return safeRelative(relPath) && fs::is_regular_file(file(relPath));
}

bool Assets::hasTemplateFile(const std::string& name) const {
    return safeRelative(name) && fs::is_regular_file(root_ / "templates" / (name + ".json"));
}

// Looks in this instance, then in the lenders, then on disk. The map holds templates by
// unique_ptr, so a returned reference stays valid as others are added.
const Template& Assets::templ(World& world, const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    if (const Template* lent = lentTemplate(name)) return *lent;
    if (!safeRelative(name))
        throw ContentError(ContentError::BadValue, "templates/" + name, "", "bad template name");

    JsonDocument doc = readJson("templates/" + name + ".json");
    auto t = std::make_unique<Template>();
    t->name = name;
    t->file = doc.file;
    t->root = std::move(doc.root);
    t->includes = std::move(doc.includes);
    // Without a string "name" at the root, the last part of the template's name serves:
    // "track/Floor" gives "Floor".
    if (t->root.is_object() && t->root.contains("name") && t->root["name"].is_string())
        t->objectName = t->root["name"].get<std::string>();
    else
        t->objectName = fs::path(name).filename().string();

    // Kept before the check, so a template that refers to itself (or to one
    // that refers back) is not read twice.
    Template& ref = *t;
    templates_.emplace(name, std::move(t));
    try {
        // Built for its checks alone and destroyed at the end of the block. A request for this
        // same template during the build gets the kept entry, which has not passed yet.
        std::unique_ptr<Object> trial = buildTemplate(world, ref, true);
    } catch (...) {
        // Frees the template that `ref` refers to, so nothing may use it past this point. The next
        // request reads the file again.
        templates_.erase(name);
        throw;
    }
    return ref;
}

void Assets::loadProject() {
    // The names the engine itself gives: an object's tag and layer until set,
    // and the tag the view camera and the audio listener look for. The game's
    // own come from project.json.
    tags_ = {"Untagged", "MainCamera"};
    layers_ = {{"Default", 0}};
    buildScenes_.clear();
    copySpares_.clear();
    // A missing project file is no error: the built-in tag names and layer remain, and the other
    // two tables stay empty.
    if (!fs::is_regular_file(root_ / "project.json")) return;
    const JsonDocument doc = readJson("project.json");
    const json& j = doc.root;
    if (!j.is_object())
        throw ContentError(ContentError::BadValue, doc.file, "", "expected an object");
    if (j.contains("tags")) {
        if (!j["tags"].is_array())
            throw ContentError(ContentError::BadValue, doc.file, "/tags",
                               "expected a list of names");
        for (size_t i = 0; i < j["tags"].size(); ++i) {
            const json& tag = j["tags"][i];
            if (!tag.is_string())
                throw ContentError(ContentError::BadValue, doc.file, "/tags/" + std::to_string(i),
                                   "expected a name");
            // A repeated tag, or one the engine already gives, is dropped without a fault.
            if (!knownTag(tag.get<std::string>())) tags_.push_back(tag.get<std::string>());
        }
    }
    if (j.contains("layers")) {
        if (!j["layers"].is_object())
            throw ContentError(ContentError::BadValue, doc.file, "/layers",
                               "expected an object of name: number");
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
            // Whole numbers of 0 or more parse as unsigned; a wider one must not wrap.
            if (!it.value().is_number_unsigned() || it.value().get<uint64_t>() > 31)
                throw ContentError(ContentError::BadValue, doc.file,
                                   "/layers/" + pointerSegment(it.key()),
                                   "expected a layer number from 0 to 31");
            // Plain assignment, so a "Default" entry in the file replaces the built-in number 0.
            // Two names may share one number.
            layers_[it.key()] = static_cast<int>(it.value().get<uint64_t>());
        }
    }
    if (j.contains("copySpares")) {
        if (!j["copySpares"].is_object())
            throw ContentError(ContentError::BadValue, doc.file, "/copySpares",
                               "expected an object of template name: number");
        for (auto it = j["copySpares"].begin(); it != j["copySpares"].end(); ++it) {
            const std::string at = "/copySpares/" + pointerSegment(it.key());
            // Needs root_ to be set already, since the template's file is looked up on disk while
            // the table is being read.
            if (!hasTemplateFile(it.key()))
                throw ContentError(ContentError::UnknownName, doc.file, at,
                                   "unknown template " + inQuotes(it.key()));
            // Whole numbers of 0 or more parse as unsigned; a wider one must not wrap.
            if (!it.value().is_number_unsigned() || it.value().get<uint64_t>() > 64)
                throw ContentError(ContentError::BadValue, doc.file, at,
                                   "expected a number of copies from 0 to 64");
            copySpares_[it.key()] = static_cast<size_t>(it.value().get<uint64_t>());
        }
    }
    // The scenes of the build, by index. Whether each file exists is asked
    // when an index is loaded: a list may name a scene that is still to come.
    if (j.contains("scenes")) {
        const json& list = j["scenes"];
        if (!list.is_array() || list.empty())
            throw ContentError(ContentError::BadValue, doc.file, "/scenes",
                               "expected a list of one or more scene names");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "/scenes/" + std::to_string(i);
            if (!list[i].is_string())
                throw ContentError(ContentError::BadValue, doc.file, at, "expected a scene name");
            const std::string name = list[i].get<std::string>();
            // The name is later put into "scenes/NAME.json", so "track/" would leave no file name
            // there.
            if (name.empty() || name.back() == '/' || !safeRelative(name) ||
                name.find('\n') != std::string::npos)
                throw ContentError(ContentError::BadValue, doc.file, at,
                                   inQuotes(name) + " is not a scene name (scenes/NAME.json)");
            if (std::find(buildScenes_.begin(), buildScenes_.end(), name) != buildScenes_.end())
                throw ContentError(ContentError::BrokenInvariant, doc.file, at,
                                   inQuotes(name) + " is listed twice");
            // Any faulty entry has thrown by now and none is skipped, so a scene's position here
            // equals its index in the file's list.
            buildScenes_.push_back(name);
        }
    }
}

// No entry differs from an entry of 0: SceneContent uses its own default for the first and keeps
// no parked copies for the second.
std::optional<size_t> Assets::copySpares(std::string_view templateName) const {
    auto it = copySpares_.find(templateName);
    if (it == copySpares_.end()) return std::nullopt;
    return it->second;
}

bool Assets::knownTag(std::string_view tag) const {
    for (const auto& t : tags_)
        if (t == tag) return true;
    return false;
}

// Returns an optional because 0 is a real layer number and could not stand for an unknown name.
std::optional<int> Assets::layerByName(std::string_view name) const {
    auto it = layers_.find(name);
    if (it == layers_.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
