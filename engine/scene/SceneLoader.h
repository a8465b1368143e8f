#pragma once
// Builds object trees from scene and template data. Building is staged: every
// object and component of a file is made and every field set before anything
// joins the world, so a content error leaves nothing half-loaded.
//
// Object description keys: "id", "name", "tag", "layer", "active", "position",
// "rotation" (Euler degrees), "scale", "components", "children", and
// "template" (a copy of a template in place of an inline description).
// Component description: "type", optional "id", optional "enabled", and the
// type's fields by name.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Assets.h"

namespace engine {

class World;
class Object;

// Builds every root object of assets/scenes/NAME.json, staged (not yet in the world).
std::vector<std::unique_ptr<Object>> buildScene(World& world, const std::string& name);

// Builds one copy of a template, staged.
// `check` also runs the types' checks of authored data (done once, when the
// template is first read).
std::unique_ptr<Object> buildTemplate(World& world, const Template& t, bool check = false);

// Checks that every scene under assets/scenes and every template they use
// loads. Throws ContentError on the first fault, in the order of the files'
// paths. What the check reads is dropped after it, in a world and assets of
// its own that read through `world`'s, except what `keepScene` (the scene
// about to be loaded, or "") uses: that is read into `world`'s assets.
void checkAllContent(World& world, const std::string& keepScene = {});

}  // namespace engine
