/*
 * Turns JSON descriptions of scenes and templates into staged object trees. Builder first makes
 * the objects and components of a file, queueing each component with its description and path, and
 * finish then loads the queued fields and can run the types' checks. Every root must go through
 * object before finish is called, because a field may name an id that appears later in the file.
 * buildScene and buildTemplate each use a LoadContext and Builder of their own, while
 * checkAllContent runs the same builds over the content folders just to provoke their faults.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/TemplateRef.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Works on one file: the ids in its context and the queue of pending components belong together.
// The queue holds raw pointers to components and into the JSON, so both the built trees and the
// parsed document must stay alive until finish returns.
class Builder {
public:
    Builder(World& world, LoadContext& ctx) : world_(world), ctx_(ctx) {}

    // Pass 1: objects and components, ids registered.
    std::unique_ptr<Object> object(const json& desc) {
        if (!desc.is_object())
            ctx_.fail(ContentError::BadValue,
                      std::string("expected an object description, found ") + desc.type_name());
        static const char* kKeys[] = {"id",         "name",     "tag",      "layer",
                                      "active",     "position", "rotation", "scale",
                                      "components", "children", "template"};
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (std::find_if(std::begin(kKeys), std::end(kKeys),
                             [&](const char* k) { return it.key() == k; }) == std::end(kKeys)) {
                LoadContext::Step s(ctx_, it.key());
                ctx_.fail(ContentError::UnknownName, "unknown key of an object description");
            }

        std::unique_ptr<Object> o;
        if (desc.contains("template")) {
            LoadContext::Step s(ctx_, "template");
            for (const char* k : {"components", "children"})
                if (desc.contains(k))
                    ctx_.fail(ContentError::BrokenInvariant,
                              std::string("a template copy takes no \"") + k + "\"");
            // Built here in place, not copied by instantiate: no copy pool is
            // asked for, as a template field would ask for one.
            const Template* t = templateNamed(desc["template"], ctx_);
            if (!t) ctx_.fail(ContentError::BadValue, "expected a template name");
            // The template is built with its own context and Builder, so its ids are registered
            // apart from this file's and its fields are already loaded on return. Its components
            // never enter this Builder's queue.
            o = buildTemplate(world_, *t);
            o->setName(t->objectName);
        } else {
            o = std::make_unique<Object>(world_, "Object");
        }
        Object& obj = *o;

        // From here a missing key leaves what the object already has. If a template sets layer 3
        // and the entry gives only "position", the copy moves but stays on layer 3.
        if (desc.contains("name")) obj.setName(read<std::string>(desc, "name"));
        if (desc.contains("tag")) {
            const std::string tag = read<std::string>(desc, "tag");
            // Without assets there is no tag list to compare with, so any tag is accepted.
            if (ctx_.assets() && !ctx_.assets()->knownTag(tag)) {
                LoadContext::Step s(ctx_, "tag");
                ctx_.fail(ContentError::UnknownName,
                          "unknown tag " + inQuotes(tag) + " (tags are listed in project.json)");
            }
            obj.setTag(tag);
        }
        if (desc.contains("layer")) obj.setLayer(layer(desc["layer"]));
        if (desc.contains("active")) obj.setActive(read<bool>(desc, "active"));
        if (desc.contains("position")) obj.setLocalPosition(read<Vec3>(desc, "position"));
        if (desc.contains("rotation")) obj.setLocalEulerAngles(read<Vec3>(desc, "rotation"));
        if (desc.contains("scale")) obj.setLocalScale(read<Vec3>(desc, "scale"));
        if (desc.contains("id")) addId(read<std::string>(desc, "id"), &obj, nullptr, "id");

        if (desc.contains("components")) {
            LoadContext::Step s(ctx_, "components");
            const json& list = desc["components"];
            if (!list.is_array())
                ctx_.fail(ContentError::BadValue, "expected a list of components");
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Step si(ctx_, i);
                component(obj, list[i]);
            }
        }
        if (desc.contains("children")) {
            LoadContext::Step s(ctx_, "children");
            const json& list = desc["children"];
            if (!list.is_array()) ctx_.fail(ContentError::BadValue, "expected a list of objects");
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Step si(ctx_, i);
                // Recursion queues an object's own components before those of its children, and
                // the child is complete in structure before its parent adopts it.
                obj.adoptChild(object(list[i]));
            }
        }
        return o;
    }

    // Pass 2: fields (every id is known now); pass 3: the types' own checks.
    void finish(bool check) {
        for (const Pending& p : pending_) {
            ctx_.setPathSegments(p.path);
            const TypeInfo& type = p.component->type();
            // A nlohmann::json object iterates in key order, not in the order of the file, so a
            // field's load must not count on another field written above it.
            for (auto it = p.desc->begin(); it != p.desc->end(); ++it) {
                // These three were used up in the first pass. Without the skip they would be
                // looked up as fields of the type.
                if (it.key() == "type" || it.key() == "id" || it.key() == "enabled") continue;
                LoadContext::Step s(ctx_, it.key());
                const FieldInfo* f = type.field(it.key());
                if (!f) ctx_.fail(ContentError::UnknownName, "unknown field of " + type.name);
                f->load(type.self(*p.component), it.value(), ctx_);
            }
        }
        // A separate loop, so a type's check sees the loaded fields of every queued component and
        // not only its own.
        if (check)
            for (const Pending& p : pending_) {
                const TypeInfo& type = p.component->type();
                if (!type.check) continue;
                try {
                    type.check(*p.component);
                } catch (const CheckFailure& failure) {
                    std::vector<std::string> path = p.path;
                    size_t start = 0;
                    // Splits the failure's path at slashes and appends the parts to the
                    // component's path, dropping empty ones: "items//2" adds "items" and "2". An
                    // empty path adds nothing, and the fault is then reported at the component
                    // itself.
                    while (start < failure.path.size()) {
                        size_t end = failure.path.find('/', start);
                        if (end == std::string::npos) end = failure.path.size();
                        if (end > start) path.push_back(failure.path.substr(start, end - start));
                        start = end + 1;
                    }
                    ctx_.setPathSegments(path);
                    ctx_.fail(ContentError::BrokenInvariant, failure.fault);
                }
            }
        ctx_.setPathSegments({});
    }

private:
    struct Pending {
        Component* component;
        const json* desc;
        std::vector<std::string> path;
    };

    template <class V>
    V read(const json& desc, const char* key) {
        // The key must exist, since operator[] on a const json does not tolerate a missing one.
        // Callers test with contains first.
        LoadContext::Step s(ctx_, key);
        V v{};
        Codec<V>::load(v, desc[key], ctx_);
        return v;
    }

    int layer(const json& j) {
        LoadContext::Step s(ctx_, "layer");
        if (j.is_number()) {
            // Whole numbers of 0 or more parse as unsigned; a wider one must not wrap.
            if (!j.is_number_unsigned() || j.get<uint64_t>() > 31)
                ctx_.fail(ContentError::BadValue, "expected a layer number from 0 to 31");
            return static_cast<int>(j.get<uint64_t>());
        }
        // An unlisted name, a name with no assets to look it up in, and a value that is neither
        // number nor string all end at the same fault below.
        if (j.is_string() && ctx_.assets())
            if (auto n = ctx_.assets()->layerByName(j.get<std::string>())) return *n;
        ctx_.fail(ContentError::UnknownName, "unknown layer (layers are listed in project.json)");
    }

    // Objects and components share one set of ids, so a component may not reuse the id of an
    // object in the same file.
    void addId(const std::string& id, Object* o, Component* c, const char* key) {
        if (ctx_.hasId(id)) {
            LoadContext::Step s(ctx_, key);
            ctx_.fail(ContentError::BrokenInvariant,
                      "id " + inQuotes(id) + " is used twice in this file");
        }
        ctx_.addId(id, o, c);
    }

    void component(Object& obj, const json& desc) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
            ctx_.fail(ContentError::BadValue, "expected a component description with a \"type\"");
        const std::string typeName = desc["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::global().find(typeName);
        if (!type) {
            LoadContext::Step s(ctx_, "type");
            ctx_.fail(ContentError::UnknownName, "unknown component type " + inQuotes(typeName));
        }
        if (!type->create) {
            LoadContext::Step s(ctx_, "type");
            ctx_.fail(ContentError::BrokenInvariant,
                      "component type " + inQuotes(typeName) + " cannot be placed in a scene");
        }
        Component& c = obj.addComponent(*type);
        if (desc.contains("enabled")) c.setEnabled(read<bool>(desc, "enabled"));
        if (desc.contains("id")) addId(read<std::string>(desc, "id"), &obj, &c, "id");
        // The path is copied because the steps that formed it have ended by the time finish runs.
        // It lets a bad field still be reported under, say, objects, 0, components, 2.
        pending_.push_back({&c, &desc, ctx_.pathSegments()});
    }

    World& world_;
    LoadContext& ctx_;
    std::vector<Pending> pending_;
};

}  // namespace

// The document is a local that outlives the Builder's use of it. A fault throws out of here, and
// the roots built so far are freed by their owning pointers.
std::vector<std::unique_ptr<Object>> buildScene(World& world, const std::string& name) {
    Assets& assets = world.assets();
    JsonDocument doc = assets.readJson("scenes/" + name + ".json");
    LoadContext ctx(doc.file, &assets, &world);
    ctx.setIncludes(doc.includes);
    const json& root = doc.root;
    if (!root.is_object() || !root.contains("objects"))
        ctx.fail(ContentError::BadValue, "a scene is an object with a list of \"objects\"");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects") {
            LoadContext::Step s(ctx, it.key());
            ctx.fail(ContentError::UnknownName, "unknown key of a scene");
        }
    Builder builder(world, ctx);
    std::vector<std::unique_ptr<Object>> roots;
    {
        LoadContext::Step s(ctx, "objects");
        const json& list = root["objects"];
        if (!list.is_array()) ctx.fail(ContentError::BadValue, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(ctx, i);
            roots.push_back(builder.object(list[i]));
        }
    }
    // Runs once after the last root, so a field in the first object can refer to an id in the
    // last.
    builder.finish(true);
    return roots;
}

std::unique_ptr<Object> buildTemplate(World& world, const Template& t, bool check) {
    LoadContext ctx(t.file, &world.assets(), &world);
    ctx.setIncludes(t.includes);
    Builder builder(world, ctx);
    std::unique_ptr<Object> root = builder.object(t.root);
    builder.finish(check);
    return root;
}

// Builds the kept scene against the caller's world first, then the remaining files in path order
// against a scratch world. The built trees are discarded at once.
void checkAllContent(World& world, const std::string& keepScene) {
    Assets& kept = world.assets();
    // A fault here is found again below, where the order of the files says
    // whether it is the one to report.
    bool keptBuilt = false;
    // A scene name with no file is passed over here and raises no fault of its own.
    if (!keepScene.empty() && kept.fileExists("scenes/" + keepScene + ".json")) {
        try {
            buildScene(world, keepScene);
            keptBuilt = true;
        } catch (const ContentError&) {
        }
    }

    const fs::path root = kept.root();
    std::vector<fs::path> files;
    for (const char* folder : {"scenes", "templates"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory iteration has no fixed order. Sorting makes the same fault come first on each run,
    // with scenes ahead of templates.
    std::sort(files.begin(), files.end());

    // Its own world, so the copy pools that the scenes' template fields ask
    // for go with it too.
    const std::unique_ptr<Assets> scratch = Assets::readingThrough(kept);
    WorldConfig config;
    config.assets = scratch.get();
    config.log = &world.log();
    // Declared after the scratch assets so that it is destroyed before them, as its config points
    // to them.
    World checkWorld(config);
    for (const auto& f : files) {
        // By name, not by where links lead: a linked file is still inside.
        const fs::path rel = f.lexically_relative(root);
        // Drops the top folder and the extension but keeps subfolders: scenes/a/b.json gives
        // "a/b", the form buildScene expects.
        std::string stem = f.lexically_relative(root / *rel.begin()).replace_extension().string();
        if (*rel.begin() == "scenes") {
            // The kept scene is skipped only if its build succeeded. After a failure it is built
            // again here, and this time the error reaches the caller.
            if (!(keptBuilt && stem == keepScene)) buildScene(checkWorld, stem);
        } else {
            scratch->templ(checkWorld, stem);
        }
    }
}

}  // namespace engine
