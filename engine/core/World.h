#pragma once
// The world: every live scene object, the frame loop's steps, routines,
// delayed calls, destruction and scene loads. One world runs at a time; it is
// reachable as World::current() for the few static game operations that have
// no object at hand.
//
// One frame (step()), in order:
//   1. input (fed by the backend before step(); systems route it, e.g. to buttons)
//   2. start() of every enabled component on an active object not yet started
//      (components made during this step are started in it too)
//   3. physics: trigger enter/leave events
//   4. update() in creation order
//   5. delayed calls whose time has come
//   6. routines waiting one frame, then routines whose wait in seconds is over
//      then animation systems advance clips and raise animation events
//   7. lateUpdate()
//   8. end of frame: destructions, then a requested scene load
//
// Input, the preference store and content (scenes, templates, the pool of
// copies) live in layers above core; the world reaches them through the
// WorldServices it is made with (see WorldServices.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/WorldServices.h"

namespace engine {

struct TypeInfo;
struct OpInfo;

// A part of the engine that takes part in the frame (physics, audio, widgets).
class System {
public:
    virtual ~System() = default;
    virtual void afterInput(World&) {}        // step 1, after the backend fed the input
    virtual void physicsStep(World&) {}       // step 3
    virtual void animationStep(World&) {}     // after step 6, before lateUpdate
    virtual void afterFrame(World&) {}        // after step 8
    virtual void objectDestroyed(Object&) {}  // an object is about to be freed
};

struct WorldConfig {
    uint64_t seed = 1;
    // Lent to the services; nullptr: theirs (the engine's own: a memory
    // store, and assets at the default folder).
    PrefStore* prefs = nullptr;
    Assets* assets = nullptr;
    Log* log = nullptr;  // nullptr: the app log
    // nullptr: the maker set with World::setDefaultServices (the engine's own,
    // once engine::registerEngineTypes has run).
    WorldServicesMaker services = nullptr;
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();
    // The services of every world made after, unless its config names others.
    static void setDefaultServices(WorldServicesMaker maker);

    // ---- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    Input& input() { return *input_; }
    PrefStore& prefs() { return *prefs_; }
    Assets& assets() { return content_->assets(); }
    void addSystem(std::unique_ptr<System> system);
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- objects
    // A new active root object (or child of `parent`), empty.
    Object& createObject(std::string name, Object* parent = nullptr);
    // A copy of a template, at a position and rotation, optionally under a
    // parent (world pose). Its components are awoken at once.
    Object& instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                        Object* parent = nullptr);
    // A copy at the template's own pose.
    Object& instantiate(const Template& t, Object* parent = nullptr);
    // Told of every template that loaded content refers to: one whose copies
    // can be reused gets spares built ahead, one a frame, so that making its
    // copies during play allocates nothing (the content's copy pool).
    void expectCopies(const Template& t);
    // Marks an object (and its children) to be destroyed at the end of this
    // frame, or of the frame at which `delaySeconds` of game time have passed.
    // Once marked, its components get no more update, routine step or delayed
    // call, though they stay reachable until the end of the frame.
    void destroy(Object& object, double delaySeconds = 0);
    void destroy(Component& component);

    // First active object of that name / tag (creation order), or nullptr.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    // First live component (enabled, on an active object) of a type.
    template <class T>
    T* findFirst() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
        return nullptr;
    }
    Component* findFirst(const TypeInfo& type) const;
    // The watched objects whose world transform changed since the last call
    // (see Object::watchTransform), in the order they first changed.
    void takeMovedObjects(std::vector<Object*>& out);
    // Every object of the world, roots and children, in creation order.
    const std::vector<Object*>& objects() const { return allObjects_; }
    size_t rootCount() const { return roots_.size(); }
    Object& root(size_t i) const { return *roots_[i]; }

    // ---- scenes
    // Loads assets/scenes/NAME.json at the end of this frame.
    void loadScene(std::string name);
    // Loads the scene at that index of the build's list (project.json's
    // "scenes") at the end of this frame; an index with no scene, or a scene
    // whose file is missing, logs one line and loads nothing.
    void loadSceneAt(int buildIndex);
    // Loads a scene at once (start-up and tests). Throws ContentError.
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }

    // ---- frame
    // Runs one frame of `frameSeconds` real time (the input must already be fed).
    void step(double frameSeconds);
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }
    // Reach every live component (window minimised, app quitting).
    void broadcastAppPause(bool paused);
    void broadcastAppQuit();

    // ---- used by the engine itself
    // Takes a staged tree built by the scene loader into the live world and
    // runs awake/onEnable for it.
    Object& adopt(std::unique_ptr<Object> root, Object* parent = nullptr);
    void registerComponent(Component& c);  // a component added to a live object
    void activationChanged(Object& object, bool nowActive);
    void componentEnabledChanged(Component& c);
    void runPendingStarts();

    // Routine scheduling.
    void startRoutine(Component& owner, std::string_view name, Routine routine);
    void stopRoutines(const Component& owner, const std::string* nameOrAll);
    void waitNextFrame(RoutineSlot& slot);
    void waitSeconds(RoutineSlot& slot, double seconds);
    size_t runningRoutineCount() const;

    // Delayed calls.
    void invoke(Component& owner, std::string_view op, double delay, double period);
    void cancelInvoke(const Component& owner, std::string_view opOrAll);
    bool isInvoking(const Component& owner, std::string_view op) const;

    // Interns a name for the life of the process.
    static const std::string* intern(std::string_view name);
    // The interned name, or nullptr when it never was.
    static const std::string* interned(std::string_view name);

private:
    struct Invocation {
        HandleId owner;
        const OpInfo* op;
        double due;
        double period;  // < 0: once
        int64_t frameAdded;
        bool cancelled;
    };
    struct DelayedDestroy {
        HandleId object;
        double due;
    };

    friend class Object;
    std::unique_ptr<Object> detachRoot(Object& o);
    void attachRoot(std::unique_ptr<Object> o);
    void registerTree(Object& root);
    // Each tag's objects as they stand in allObjects_ (creation order), so a
    // look-up by tag walks only those: registering, retagging and the lists'
    // compaction keep them.
    struct Tagged {
        std::string tag;
        std::vector<Object*> objects;
    };
    const std::vector<Object*>* taggedWith(std::string_view tag) const;
    std::vector<Object*>& taggedFor(std::string_view tag);
    void retag(Object& o, std::string_view before);
    void activate(Object& o);
    void deactivate(Object& o);
    void flushDestroyed();
    void destroyNow(Object& o);
    void runDelayedCalls();
    void runRoutines();
    void resume(RoutineSlot& slot);
    void freeSlot(RoutineSlot& slot);
    void stopSlot(RoutineSlot& slot);
    void compactLists();
    void listComponent(Component& c);
    void unloadForScene();

    Time time_;
    Random random_;
    Log* log_;
    std::unique_ptr<WorldServices> services_;  // freed after the objects
    Input* input_;
    PrefStore* prefs_;
    ContentLoader* content_;
    std::vector<std::unique_ptr<System>> systems_;

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Object*> allObjects_;
    std::vector<Tagged> tagged_;
    uint64_t joins_ = 0;
    std::vector<Component*> components_;
    // The components whose type has an update / lateUpdate, in creation order.
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> pendingStart_;
    std::vector<Object*> movedObjects_;
    std::vector<Object*> destroyQueue_;
    std::vector<Object*> markStack_, flushStack_, flushTops_;  // scratch, kept for capacity
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    bool listsDirty_ = false;

    std::vector<Invocation> invocations_;

    // Routine slots are pooled; waiting lists hold (slot, generation) so a stopped
    // routine's stale entry is skipped.
    std::vector<std::unique_ptr<RoutineSlot>> slots_;
    std::vector<RoutineSlot*> freeSlots_;
    struct Waiter {
        RoutineSlot* slot;
        uint32_t generation;
    };
    std::vector<Waiter> frameWaiters_;
    std::vector<Waiter> frameWaitersNext_;
    std::vector<Waiter> timeWaiters_;
    RoutineSlot* running_ = nullptr;

    std::string sceneName_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    float smoothing_ = 0;
    World* previousCurrent_ = nullptr;
};

// One routine's bookkeeping.
struct RoutineSlot {
    World* world = nullptr;
    Routine::Handle handle;
    HandleId owner;
    const std::string* name = nullptr;
    uint32_t generation = 0;
    bool active = false;
    bool runningNow = false;
    bool stopRequested = false;
    int64_t waitFrame = 0;
    double waitUntil = 0;
};

}  // namespace engine
