/*
 * Reads a JSON skins file into roles and skins, and puts one skin's materials on an object tree.
 * Roles are loaded first because every skin is checked against them and stores its materials in
 * their order. dress() relies on that order and pairs a role with its material by index alone. A
 * file that breaks a rule ends the load with an exception, so a half-filled set is not returned.
 */
#include "engine/render/SkinSet.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonRead.h"

namespace engine {

using namespace assetjson;
using nlohmann::json;

// A linear, case-sensitive search. The pointer leads into skins_, so it holds only while that
// vector is unchanged. loadAsset() also uses this to spot a repeated name.
const SkinSet::Skin* SkinSet::find(std::string_view name) const {
    for (const Skin& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

size_t SkinSet::dress(Object& root, const Skin& skin) const {
    size_t dressed = 0;
    // The second bound leaves the later roles untouched when a skin has fewer materials than there
    // are roles.
    for (size_t r = 0; r < roles_.size() && r < skin.materials.size(); ++r)
        for (const std::string& part : roles_[r].parts)
            if (Object* o = root.findChild(part))
                if (auto* renderer = o->getComponent<MeshRenderer>()) {
                    renderer->setMaterial(*skin.materials[r]);
                    // Counts assignments, not distinct renderers: a part listed under two roles
                    // counts twice and keeps the later role's material.
                    ++dressed;
                }
    return dressed;
}

std::unique_ptr<SkinSet> SkinSet::loadAsset(Assets& assets, const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    LoadContext c(doc.file, &assets, nullptr);
    c.setIncludes(doc.includes);
    const json& j = doc.root;
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("a skins file is an object, found ") + j.type_name());
    allowKeys(j, c, {"roles", "skins"}, "a skins file");
    if (!j.contains("roles") || !j["roles"].is_object() || j["roles"].empty())
        failAt(ContentError::BadValue, c, "roles",
               "a skins file needs an object of roles, each a list of part paths");
    if (!j.contains("skins") || !j["skins"].is_array() || j["skins"].empty())
        failAt(ContentError::BadValue, c, "skins", "a skins file needs a list of skins");

    auto set = std::make_unique<SkinSet>();
    {
        LoadContext::Step roles(c, "roles");
        for (auto it = j["roles"].begin(); it != j["roles"].end(); ++it) {
            LoadContext::Step role(c, it.key());
            Role r{it.key(), {}};
            Codec<std::vector<std::string>>::load(r.parts, it.value(), c);
            if (r.parts.empty()) c.fail(ContentError::BadValue, "a role lists at least one part");
            // nlohmann::json iterates an object by sorted key, so roles "shirt" and "hair" are
            // stored as hair, shirt, whatever their order in the file.
            set->roles_.push_back(std::move(r));
        }
    }
    LoadContext::Step skins(c, "skins");
    for (size_t i = 0; i < j["skins"].size(); ++i) {
        LoadContext::Step at(c, i);
        const json& s = j["skins"][i];
        if (!s.is_object())
            c.fail(ContentError::BadValue,
                   std::string("a skin is an object, found ") + s.type_name());
        allowKeys(s, c, {"name", "look", "materials"}, "a skin");
        if (!s.contains("name")) c.fail(ContentError::BadValue, "a skin needs a name");
        Skin skin{read<std::string>(s, "name", c), {}};
        // Only the skins already stored are searched, so the later of two equal names is the one
        // reported.
        if (set->find(skin.name))
            failAt(ContentError::BrokenInvariant, c, "name",
                   "a second skin named \"" + skin.name + "\"");
        if (!s.contains("materials") || !s["materials"].is_object())
            c.fail(ContentError::BadValue, "a skin needs an object of materials, one a role");
        LoadContext::Step mats(c, "materials");
        // This pass refuses names that are no role and the next refuses roles without a material.
        // Together they leave exactly one material for each role.
        for (auto it = s["materials"].begin(); it != s["materials"].end(); ++it) {
            bool known = false;
            for (const Role& r : set->roles_) known = known || r.name == it.key();
            if (!known)
                failAt(ContentError::UnknownName, c, it.key().c_str(), "no role of that name");
        }
        // Walks the roles, not the JSON object, so that materials[i] belongs to roles_[i].
        for (const Role& r : set->roles_) {
            if (!s["materials"].contains(r.name))
                c.fail(ContentError::BadValue, "no material for the role \"" + r.name + "\"");
            LoadContext::Step m(c, r.name);
            AssetRef<Material> material;
            Codec<AssetRef<Material>>::load(material, s["materials"][r.name], c);
            // A key may be present and still give an empty reference. Refusing it here lets
            // dress() dereference the pointer unchecked.
            if (!material)
                c.fail(ContentError::BadValue, "no material for the role \"" + r.name + "\"");
            skin.materials.push_back(material.target);
        }
        set->skins_.push_back(std::move(skin));
    }
    return set;
}

}  // namespace engine
