#pragma once
// What the layers above core lend a world. Core keeps the objects, their
// lifecycle, the frame and the flush; the input state, the preference store
// and the content (scene files, templates and the copies made of them) live
// in higher layers and reach the world only through these two classes, so
// core includes none of them. engine/app wires the engine's own for every
// world (registerEngineTypes); a world's config may name another maker.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Assets;
class Input;
class Object;
class PrefStore;
class World;
struct Template;
struct WorldConfig;

// Scene loading and copies of templates (engine/scene's SceneContent). Each
// call is made by the world at the point of the frame its comment names.
class ContentLoader {
public:
    virtual ~ContentLoader() = default;
    virtual Assets& assets() = 0;
    // Every root object of assets/scenes/NAME.json, staged: nothing is in the
    // world yet. Throws ContentError.
    virtual std::vector<std::unique_ptr<Object>> buildScene(const std::string& name) = 0;
    // The name of the scene at `buildIndex` of the build's list, ready to
    // load; "" with `fault` set to one log line when there is none or its
    // file is missing.
    virtual std::string sceneAt(int buildIndex, std::string& fault) = 0;
    // A staged copy of a template for World::instantiate, named "NAME(Clone)":
    // a parked copy made new when the template's pool has one, built otherwise.
    virtual std::unique_ptr<Object> makeCopy(const Template& t) = 0;
    // See World::expectCopies.
    virtual void expectCopies(const Template& t) = 0;
    // A tree the end of frame frees, its callbacks run and out of every list:
    // parked for reuse, or let go.
    virtual void release(std::unique_ptr<Object> top) = 0;
    // Once a frame, after the scene load: spares built ahead, a few at a time.
    virtual void afterFrame() = 0;
};

// The services of one world: made with it, freed after its objects. The
// pointers stay valid for the world's life.
struct WorldServices {
    virtual ~WorldServices() = default;
    Input* input = nullptr;
    PrefStore* prefs = nullptr;
    ContentLoader* content = nullptr;
};

// Makes a world's services from its config (the store and assets it lends).
using WorldServicesMaker = std::unique_ptr<WorldServices> (*)(World&, const WorldConfig&);

}  // namespace engine
