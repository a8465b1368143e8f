#pragma once
// The scene layer's side of a world: its assets, scene loading, and the pool
// of copies of templates that World::instantiate hands out.
//
// A copy made by instantiate that is destroyed while it still matches its
// template (no object or component added, removed or moved out of it) and
// holds only recyclable components is parked here instead of freed: out of
// the world, its handles expired as freeing would expire them. The next copy
// of the template takes it back: new handles in the order a build takes
// them, every object's name, tag, layer, activity and pose and every
// component's enabled flag and fields from a prototype built once from the
// template, then the components' onRecycle, and from there on the path of a
// fresh copy (registration, awake, onEnable, start).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/WorldServices.h"

namespace engine {

class SceneContent final : public ContentLoader {
public:
    // Reads content through `assets`, or through its own at the default root
    // when it is nullptr.
    SceneContent(World& world, Assets* assets);
    ~SceneContent() override;

    Assets& assets() override { return *assets_; }
    std::vector<std::unique_ptr<Object>> buildScene(const std::string& name) override;
    std::string sceneAt(int buildIndex, std::string& fault) override;
    std::unique_ptr<Object> makeCopy(const Template& t) override;
    void expectCopies(const Template& t) override;
    void release(std::unique_ptr<Object> top) override;
    void afterFrame() override { topUpPools(); }

private:
    struct CopyPool {
        const Template* source;
        std::unique_ptr<Object> prototype;  // as built, never in the world
        std::vector<std::unique_ptr<Object>> parked;
        size_t out = 0;  // copies handed out and not back yet
        size_t size;     // copies out and parked that spares are built up to
    };
    CopyPool& addPool(const Template& t, std::unique_ptr<Object> prototype);
    CopyPool* poolOf(const Template& t);
    std::unique_ptr<Object> buildCopy(const Template& t);
    std::unique_ptr<Object> buildSilently(const Template& t);
    void topUpPools();
    static bool recyclableTree(const Object& o);
    static void recycleTree(Object& o);

    World& world_;
    std::unique_ptr<Assets> ownedAssets_;
    Assets* assets_;
    // After the assets, so parked copies go before what they were read from.
    std::vector<CopyPool> copyPools_;
    std::vector<const Template*> templatesSeen_;  // by expectCopies
};

}  // namespace engine
