#pragma once
// A character's looks: the renderers of its model grouped into roles (shirt,
// hair ...) and skins that give each role a material. Read from a skins file
// such as materials/runner/skins.json; dressing a model in a skin sets the
// material of every renderer its roles list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;
class Material;
class Object;

class SkinSet {
public:
    struct Role {
        std::string name;
        std::vector<std::string> parts;  // object paths under the model's root
    };
    struct Skin {
        std::string name;
        std::vector<const Material*> materials;  // one a role, in the roles' order
    };

    const std::vector<Role>& roles() const { return roles_; }
    const std::vector<Skin>& skins() const { return skins_; }
    // The skin of that name, or nullptr.
    const Skin* find(std::string_view name) const;

    // Sets every listed part's renderer under `root` to the skin's material
    // for its role; parts the model lacks are skipped. Returns how many were dressed.
    size_t dress(Object& root, const Skin& skin) const;

    // Reads a skins file; every role names parts, every skin a material for
    // every role. Throws ContentError.
    static std::unique_ptr<SkinSet> loadAsset(Assets& assets, const std::string& path);

private:
    std::vector<Role> roles_;
    std::vector<Skin> skins_;
};

}  // namespace engine
