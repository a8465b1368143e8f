#include "engine/scene/SceneContent.h"

#include <algorithm>

#include "engine/core/Codec.h"
#include "engine/core/CopyTree.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

namespace {
// Copies of one template kept for reuse: enough for the coins the magnet
// pulls in at once. From the first copy parked, spares are built up to this
// many (or the number project.json gives the template), one a frame; copies
// beyond these are freed.
constexpr size_t kParkedPerTemplate = 64;
}  // namespace

SceneContent::SceneContent(World& world, Assets* assets) : world_(world) {
    if (assets) {
        assets_ = assets;
    } else {
        ownedAssets_ = std::make_unique<Assets>(Assets::defaultRoot());
        assets_ = ownedAssets_.get();
    }
}

SceneContent::~SceneContent() = default;

std::vector<std::unique_ptr<Object>> SceneContent::buildScene(const std::string& name) {
    return engine::buildScene(world_, name);
}

std::string SceneContent::sceneAt(int buildIndex, std::string& fault) {
    const std::vector<std::string>& list = assets_->buildScenes();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= list.size()) {
        fault = "scenes: no scene at build index " + std::to_string(buildIndex) +
                " (project.json lists " + std::to_string(list.size()) + ")";
        return {};
    }
    const std::string& name = list[static_cast<size_t>(buildIndex)];
    if (!assets_->fileExists("scenes/" + name + ".json")) {
        fault = "scenes: build index " + std::to_string(buildIndex) + " names " + inQuotes(name) +
                ", which has no scenes/" + name + ".json";
        return {};
    }
    return name;
}

SceneContent::CopyPool* SceneContent::poolOf(const Template& t) {
    for (CopyPool& pool : copyPools_)
        if (pool.source == &t) return &pool;
    return nullptr;
}

std::unique_ptr<Object> SceneContent::makeCopy(const Template& t) {
    std::unique_ptr<Object> copy;
    if (CopyPool* pool = poolOf(t)) {
        ++pool->out;
        if (!pool->parked.empty()) {
            copy = std::move(pool->parked.back());
            pool->parked.pop_back();
            CopyTree::renew(*copy, *pool->prototype);
            recycleTree(*copy);
            CopyTree::setIntact(*copy);
        }
    }
    if (!copy) copy = buildCopy(t);
    CopyTree::setCloneName(*copy, t.objectName);
    return copy;
}

std::unique_ptr<Object> SceneContent::buildCopy(const Template& t) {
    std::unique_ptr<Object> copy = buildTemplate(world_, t);
    CopyTree::mark(*copy, t);
    return copy;
}

// A copy built aside (a prototype, a spare) gives its handles back at once,
// last-taken first, so the objects made next get the slots they would have
// had without it.
std::unique_ptr<Object> SceneContent::buildSilently(const Template& t) {
    std::unique_ptr<Object> copy = buildCopy(t);
    CopyTree::giveBackHandles(*copy);
    return copy;
}

// A spare is put through onRecycle as a reused copy is, so its components
// can make room for their first use now rather than during play.
// (By index: building may add pools.)
void SceneContent::topUpPools() {
    for (size_t i = 0; i < copyPools_.size(); ++i) {
        if (copyPools_[i].parked.size() + copyPools_[i].out >= copyPools_[i].size) continue;
        const Template& t = *copyPools_[i].source;
        std::unique_ptr<Object> spare = buildSilently(t);
        CopyTree::setCloneName(*spare, t.objectName);  // room for the name it gets
        recycleTree(*spare);
        // Behind the copies that have lived: those go out first, warm.
        auto& parked = copyPools_[i].parked;
        parked.insert(parked.begin(), std::move(spare));
        return;
    }
}

void SceneContent::expectCopies(const Template& t) {
    if (std::find(templatesSeen_.begin(), templatesSeen_.end(), &t) != templatesSeen_.end()) return;
    templatesSeen_.push_back(&t);  // first: the template may refer to itself
    if (poolOf(t)) return;
    std::unique_ptr<Object> prototype = buildSilently(t);
    if (poolOf(t) || !recyclableTree(*prototype)) return;
    addPool(t, std::move(prototype));
}

SceneContent::CopyPool& SceneContent::addPool(const Template& t,
                                              std::unique_ptr<Object> prototype) {
    const size_t size = assets_->copySpares(t.name).value_or(kParkedPerTemplate);
    copyPools_.push_back({&t, std::move(prototype), {}, 0, size});
    copyPools_.back().parked.reserve(size);
    return copyPools_.back();
}

bool SceneContent::recyclableTree(const Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        const Component& c = o.component(i);
        if (!c.recyclable()) return false;
        const TypeInfo& type = c.type();
        if (!type.fields.empty() && !type.self) return false;
        for (const FieldInfo& f : type.fields)
            if (!f.copy) return false;
    }
    for (size_t i = 0; i < o.childCount(); ++i)
        if (!recyclableTree(o.child(i))) return false;
    return true;
}

void SceneContent::recycleTree(Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) o.component(i).onRecycle();
    for (size_t i = 0; i < o.childCount(); ++i) recycleTree(o.child(i));
}

void SceneContent::release(std::unique_ptr<Object> top) {
    Object& o = *top;
    // Copies freed inside this one (an effect on a runner that goes) are back too.
    auto back = [this, &o](auto& self, Object& x) -> void {
        if (const Template* t = CopyTree::templateOf(x); &x != &o && t)
            if (CopyPool* p = poolOf(*t); p && p->out > 0) --p->out;
        for (size_t i = 0; i < x.childCount(); ++i) self(self, x.child(i));
    };
    if (!copyPools_.empty()) back(back, o);
    const Template* source = CopyTree::templateOf(o);
    if (!source) return;
    CopyPool* pool = poolOf(*source);
    if (pool && pool->out > 0) --pool->out;
    if (!CopyTree::intact(o) || !recyclableTree(o)) return;
    if (!pool) {
        std::unique_ptr<Object> prototype = buildSilently(*source);
        pool = poolOf(*source);  // building may have made it
        if (!pool) pool = &addPool(*source, std::move(prototype));
    }
    if (pool->parked.size() >= pool->size) return;
    CopyTree::expireHandles(o);
    pool->parked.push_back(std::move(top));
}

}  // namespace engine
