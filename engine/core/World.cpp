/*
 * Owns a scene's object tree and drives it: adopts objects, calls component hooks, steps frames
 * and frees what was destroyed. New trees are linked, listed flat by registerTree() and only then
 * activated, so hooks see them complete. step() runs fixed phases over those lists, while
 * destroy() only marks and queues; flushDestroyed() later runs the callbacks, purges the lists and
 * frees. Delayed calls and routines hold their owners by handle, so a vanished owner resolves to
 * null. Loops that call hooks over shared lists go by index, because a hook can grow the list
 * under them.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
WorldServicesMaker gDefaultServices = nullptr;
// Waits end on the first frame at which their time has come; the margin keeps
// float frame times from landing a frame late (60 × 1/60 s must count as 1 s).
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Throws std::logic_error when neither the config nor setDefaultServices() supplies a maker. The
// maker runs before input_, prefs_ and content_ are set and before this world is current(), so it
// can rely on neither.
World::World(WorldConfig config) : random_(config.seed), log_(config.log ? config.log : &appLog()) {
    const WorldServicesMaker maker = config.services ? config.services : gDefaultServices;
    if (!maker)
        throw std::logic_error(
            "a world needs its services: run engine::registerEngineTypes() first");
    services_ = maker(*this, config);
    input_ = services_->input;
    prefs_ = services_->prefs;
    content_ = services_->content;
    assert(input_ && prefs_ && content_);
    // Room up front for what a running scene grows by turns (pooled copies
    // parked as roots, delayed destroys), so a run's peaks allocate nothing.
    roots_.reserve(1024);
    frameWaiters_.reserve(256);
    frameWaitersNext_.reserve(256);
    timeWaiters_.reserve(256);
    delayedDestroys_.reserve(256);
    destroyQueue_.reserve(256);
    componentDestroyQueue_.reserve(64);
    markStack_.reserve(256);
    // Worlds nest: the one that was current is remembered, and the destructor puts it back if this
    // world is still the current one.
    previousCurrent_ = gCurrent;
    gCurrent = this;
}

World::~World() {
    // Tear down without callbacks: routine frames first (they only hold locals),
    // then the systems (which still look at their colliders and sources), then
    // the objects.
    for (auto& s : slots_)
        if (s->active) {
            s->handle.destroy();
            s->active = false;
        }
    systems_.clear();
    // These lists hold bare pointers into the trees roots_ owns, so they are emptied before the
    // objects go.
    components_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    pendingStart_.clear();
    allObjects_.clear();
    tagged_.clear();
    roots_.clear();
    // Reset only after the objects, so the services still exist while the objects' destructors
    // run.
    services_.reset();
    if (gCurrent == this) gCurrent = previousCurrent_;
}

World* World::current() {
    return gCurrent;
}

void World::setDefaultServices(WorldServicesMaker maker) {
    gDefaultServices = maker;
}

namespace {
// Being transparent, this lets find() take a string_view without building a std::string; the
// standard guarantees that both hash alike for the same text.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// One set shared by every world. Its elements keep their addresses when it grows, which is what
// lets a pointer stand for a name.
std::unordered_set<std::string, NameHash, std::equal_to<>>& internedNames() {
    static std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    return names;
}
}  // namespace

// Equal texts give the same pointer, so interned names can be compared by address, as
// stopRoutines() does.
const std::string* World::intern(std::string_view name) {
    // Looked up before inserting, so a name seen before costs no allocation.
    auto& names = internedNames();
    if (auto it = names.find(name); it != names.end()) return &*it;
    return &*names.emplace(name).first;
}

// Looks up without inserting; null means nobody has interned the name, hence no routine bears it.
// Test for null before calling stopRoutines(), which reads a null name as "all".
const std::string* World::interned(std::string_view name) {
    auto& names = internedNames();
    auto it = names.find(name);
    return it != names.end() ? &*it : nullptr;
}

// Systems may be added from inside a system's hook (a click that makes the
// first collider makes the physics); the loops over them go by index.
void World::addSystem(std::unique_ptr<System> system) {
    systems_.push_back(std::move(system));
}

// ---------------------------------------------------------------- objects

Object& World::createObject(std::string name, Object* parent) {
    return adopt(std::make_unique<Object>(*this, std::move(name)), parent);
}

// Position and rotation are in world space. The pose is set before adopt(), so awake() already
// sees the copy in place.
Object& World::instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                           Object* parent) {
    std::unique_ptr<Object> copy = content_->makeCopy(t);
    if (parent) {
        // The world pose is re-expressed relative to the parent. With a parent turned 90° and 120°
        // asked for about the same axis, the local rotation becomes 30°, and the two combine to
        // 120° again.
        copy->setLocalPosition(parent->inverseTransformPoint(position));
        // The template's own scale stays its local scale, as for a copy made
        // at its own pose.
        copy->setLocalRotation(glm::inverse(parent->rotation()) * rotation);
    } else {
        copy->setLocalPosition(position);
        copy->setLocalRotation(rotation);
    }
    return adopt(std::move(copy), parent);
}

// Sets no pose, so the one the copy comes with stands and is read as local to the parent.
Object& World::instantiate(const Template& t, Object* parent) {
    return adopt(content_->makeCopy(t), parent);
}

void World::expectCopies(const Template& t) {
    content_->expectCopies(t);
}

// The order matters: link, register the whole tree, then activate, so that an awake() can find
// every object of the tree. An inactive root is registered all the same and wakes when it is
// activated later.
Object& World::adopt(std::unique_ptr<Object> root, Object* parent) {
    Object& ref = *root;
    if (parent)
        parent->adoptChild(std::move(root));
    else
        attachRoot(std::move(root));
    registerTree(ref);
    if (ref.activeInHierarchy()) activate(ref);
    return ref;
}

void World::registerTree(Object& root) {
    std::vector<Object*>& stack = markStack_;  // nothing below calls out
    stack.assign(1, &root);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->registered_ = true;
        // Numbers only rise, so appending keeps each tag list sorted by joined_, which retag()
        // relies on.
        o->joined_ = ++joins_;
        allObjects_.push_back(o);
        taggedFor(o->tag_).push_back(o);
        for (auto& c : o->components_) listComponent(*c);
        // Pushed in reverse so the first child is popped first: a parent with children A and B is
        // listed as parent, A, A's descendants, B.
        for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
    }
}

// Passes ownership to the caller and keeps the order of the remaining roots. The object must be a
// root.
std::unique_ptr<Object> World::detachRoot(Object& o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &o; });
    assert(it != roots_.end());
    std::unique_ptr<Object> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void World::attachRoot(std::unique_ptr<Object> o) {
    roots_.push_back(std::move(o));
}

// Each component joins pendingStart_, active or not; runPendingStarts() leaves it there until it
// can start. The update lists take only those whose hooks_ mask asks for them.
void World::listComponent(Component& c) {
    c.registered_ = true;
    components_.push_back(&c);
    if (c.hooks_ & kUpdateHook) updaters_.push_back(&c);
    if (c.hooks_ & kLateUpdateHook) lateUpdaters_.push_back(&c);
    pendingStart_.push_back(&c);
}

// For a component added to an object that is already registered; on an inactive object it is only
// listed, and activate() wakes it later.
void World::registerComponent(Component& c) {
    listComponent(c);
    if (c.object().activeInHierarchy()) {
        c.awoken_ = true;
        c.awake();
        // Everything is tested again because awake() may have disabled the component or
        // deactivated its object. It may also have toggled enabled_, in which case
        // componentEnabledChanged() has already made it live.
        if (c.enabled_ && !c.live_ && c.object().activeInHierarchy()) {
            c.live_ = true;
            c.onEnable();
        }
    }
}

// Parents go before children. awake() runs once in a component's life, even for a disabled one,
// while onEnable() runs at each change to live.
void World::activate(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        // Checked for each component, since the hook of an earlier one may have deactivated this
        // object.
        if (c->destroying_ || !o.activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        if (c->enabled_ && !c->live_ && o.activeInHierarchy()) {
            c->live_ = true;
            c->onEnable();
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        Object& ch = *o.children_[i];
        if (ch.activeInHierarchy()) activate(ch);
    }
}

// awoken_ stays set, so a later activate() calls onEnable() but not awake(). Children that were
// already inactive are walked too, but have no live components to disable.
void World::deactivate(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        // Stops routines of components that were not live as well. Disabling only a component,
        // through componentEnabledChanged(), leaves its routines running.
        stopRoutines(*c, nullptr);
    }
    for (size_t i = 0; i < o.children_.size(); ++i) deactivate(*o.children_[i]);
}

void World::activationChanged(Object& object, bool nowActive) {
    if (nowActive)
        activate(object);
    else
        deactivate(object);
}

void World::componentEnabledChanged(Component& c) {
    // Nothing is lost by returning early: enabled_ keeps the new value and activate() reads it
    // when the object wakes.
    if (!c.object().activeInHierarchy() || !c.awoken_ || c.destroying_) return;
    if (c.enabled_ && !c.live_) {
        c.live_ = true;
        c.onEnable();
    } else if (!c.enabled_ && c.live_) {
        c.live_ = false;
        c.onDisable();
    }
}

void World::destroy(Object& object, double delaySeconds) {
    if (delaySeconds > 0) {
        // Held by handle, so if the object goes sooner the entry resolves to null and is dropped.
        delayedDestroys_.push_back({object.handle(), time_.time + delaySeconds});
        return;
    }
    if (object.destroying_) return;
    if (object.copyRoot_ != &object) object.spoilCopy();
    std::vector<Object*>& stack = markStack_;  // nothing below calls out
    stack.assign(1, &object);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // The whole subtree is marked at once, so searches, delayed calls and routines pass over
        // it from now on, though it stays in memory until flushDestroyed(). Only the top is
        // queued, as the flush walks down from it.
        o->destroying_ = true;
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    destroyQueue_.push_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroying_) return;
    component.object().spoilCopy();
    component.destroying_ = true;
    componentDestroyQueue_.push_back(&component);
}

// Returns the match that joined the world first, skipping inactive and dying objects.
Object* World::find(std::string_view name) const {
    for (Object* o : allObjects_)
        if (!o->destroying_ && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    if (const std::vector<Object*>* objects = taggedWith(tag))
        for (Object* o : *objects)
            if (!o->destroying_ && o->activeInHierarchy()) return o;
    return nullptr;
}

// Appends to `out` without clearing it, so results of several tags can be gathered in one list.
void World::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    if (const std::vector<Object*>* objects = taggedWith(tag))
        for (Object* o : *objects)
            if (!o->destroying_ && o->activeInHierarchy()) out.push_back(o);
}

const std::vector<Object*>* World::taggedWith(std::string_view tag) const {
    for (const Tagged& t : tagged_)
        if (t.tag == tag) return &t.objects;
    return nullptr;
}

// Adds an empty list for a tag not seen before, unlike taggedWith(), which returns null.
std::vector<Object*>& World::taggedFor(std::string_view tag) {
    for (Tagged& t : tagged_)
        if (t.tag == tag) return t.objects;
    tagged_.push_back({std::string(tag), {}});
    return tagged_.back().objects;
}

// Call with the new tag already in o.tag_ and the old one in `before`.
void World::retag(Object& o, std::string_view before) {
    std::vector<Object*>& from = taggedFor(before);
    if (auto it = std::find(from.begin(), from.end(), &o); it != from.end()) from.erase(it);
    // `from` must not be used past this call, which can append to tagged_ and so move its entries.
    std::vector<Object*>& to = taggedFor(o.tag_);
    // Inserted by joining order, not at the end, so tag searches give the same order as if the
    // object had always had the tag: joined_ 5 goes between 2 and 7.
    to.insert(
        std::lower_bound(to.begin(), to.end(), &o,
                         [](const Object* a, const Object* b) { return a->joined_ < b->joined_; }),
        &o);
}

// Swaps buffers with the caller: the old storage of `out` becomes the next list, so a vector
// passed in again and again stops allocating once both have grown.
void World::takeMovedObjects(std::vector<Object*>& out) {
    out.clear();
    out.swap(movedObjects_);
    for (Object* o : out) o->transformMoved_ = false;
}

// Matches the exact TypeInfo by address. This holds for types registered late too, because the
// registry fills in their existing entry instead of making another.
Component* World::findFirst(const TypeInfo& type) const {
    for (Component* c : components_)
        if (c->type_ == &type && c->isActiveAndEnabled()) return c;
    return nullptr;
}

// ---------------------------------------------------------------- destruction

void World::flushDestroyed() {
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Object*> objects;
        // Taking the whole queue leaves an empty one for what the callbacks destroy; the outer
        // loop runs until both queues stay empty.
        objects.swap(destroyQueue_);
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        // Scratch lists are borrowed from the world and handed back at the end,
        // so a flush allocates nothing once they have grown; a flush nested in
        // a callback (a scene loaded from onDestroy) finds them taken and makes
        // its own.
        std::vector<Object*> stack, tops;
        stack.swap(flushStack_);
        tops.swap(flushTops_);

        // 1. Callbacks; they may destroy more, which the next round takes. A
        // tree can be walked twice (a child queued before its parent, or an
        // onDestroy that destroys its own parent); everything is finished once.
        auto finish = [&](Component& c) {
            // Set before the callbacks run, so neither a second walk nor a nested flush repeats
            // them.
            if (c.finished_) return;
            c.finished_ = true;
            if (c.live_) {
                c.live_ = false;
                c.onDisable();
            }
            // A component that never woke gets no onDestroy().
            if (c.awoken_) c.onDestroy();
            stopRoutines(c, nullptr);
            // Comes after the callbacks, so delayed calls they set up are cancelled too.
            cancelInvoke(c, {});
        };
        for (Object* root : objects) {
            stack.assign(1, root);
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                // Also what joined the tree after it was marked (made under
                // it, moved under it): it is freed with the tree.
                o->destroying_ = true;
                if (!o->finished_) {
                    o->finished_ = true;
                    for (size_t i = 0; i < o->components_.size(); ++i) {
                        o->components_[i]->destroying_ = true;
                        finish(*o->components_[i]);
                    }
                    for (size_t si = 0; si < systems_.size(); ++si)
                        systems_[si]->objectDestroyed(*o);
                }
                // Reversed onto the stack, so children go in creation order.
                for (size_t i = o->children_.size(); i-- > 0;)
                    stack.push_back(o->children_[i].get());
            }
        }
        // A component on a dying object is left to that object's walk, in this round or the next.
        for (Component* c : comps)
            if (!c->object().destroying_) finish(*c);

        // 2. Nothing in the lists may point at what is freed next.
        compactLists();

        // 3. Free: only the topmost of each dying tree (decided before any free).
        tops.clear();
        // An object with a dying parent is freed along with it. If a callback has only just marked
        // the parent, the child waits for the parent's round, and finished_ keeps its callbacks
        // from running again.
        for (Object* o : objects)
            if (!o->parent_ || !o->parent_->destroying_) tops.push_back(o);
        for (Component* c : comps) {
            Object& o = c->object();
            // Still owned by its object, which takes it along when it is freed.
            if (o.destroying_) continue;
            auto it = std::find_if(o.components_.begin(), o.components_.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it != o.components_.end()) o.components_.erase(it);
        }
        // Ownership moves out of the tree and into content_->release().
        for (Object* o : tops)
            content_->release(o->parent_ ? o->parent_->takeChild(*o) : detachRoot(*o));

        stack.clear();
        flushStack_.swap(stack);
        tops.clear();
        flushTops_.swap(tops);
        objects.clear();
        // The buffer is handed back only if no callback queued more meanwhile; otherwise the swap
        // would carry those entries into a local that is about to vanish.
        if (destroyQueue_.empty()) destroyQueue_.swap(objects);
        comps.clear();
        if (componentDestroyQueue_.empty()) componentDestroyQueue_.swap(comps);
    }
}

// Must run after the callbacks and before anything is freed, since the tests read through the
// pointers. The survivors keep their order.
void World::compactLists() {
    auto deadObject = [](Object* o) { return o->destroying_; };
    auto deadComponent = [](Component* c) { return c->destroying_ || c->object().destroying_; };
    std::erase_if(allObjects_, deadObject);
    for (Tagged& t : tagged_) std::erase_if(t.objects, deadObject);
    std::erase_if(movedObjects_, deadObject);
    std::erase_if(components_, deadComponent);
    std::erase_if(updaters_, deadComponent);
    std::erase_if(lateUpdaters_, deadComponent);
    std::erase_if(pendingStart_, deadComponent);
}

// ---------------------------------------------------------------- scenes

void World::loadScene(std::string name) {
    // Takes effect at the end of step(). Of several requests in one frame the last wins, and an
    // empty name cancels the request.
    pendingScene_ = std::move(name);
}

void World::loadSceneAt(int buildIndex) {
    std::string fault;
    std::string name = content_->sceneAt(buildIndex, fault);
    // On failure an earlier pending request stays as it was.
    if (name.empty())
        log_->write(fault);
    else
        loadScene(std::move(name));
}

void World::unloadForScene() {
    // destroy() without a delay only marks and queues, so roots_ does not change during this loop.
    for (auto& r : roots_)
        if (!r->survivesSceneLoad()) destroy(*r);
    flushDestroyed();
}

void World::loadSceneNow(const std::string& name) {
    // Built before the old scene is unloaded, so an exception here leaves the current scene
    // untouched.
    std::vector<std::unique_ptr<Object>> built = content_->buildScene(name);
    unloadForScene();
    sceneName_ = name;
    // Every object joins before any awake() runs, so awake can see the whole scene.
    std::vector<Object*> adopted;
    for (auto& r : built) {
        Object* o = r.get();
        attachRoot(std::move(r));
        registerTree(*o);
        adopted.push_back(o);
    }
    for (Object* o : adopted)
        if (o->activeInHierarchy() && !o->destroying_) activate(*o);
    flushDestroyed();
}

// ---------------------------------------------------------------- frame

void World::runPendingStarts() {
    // The size is read afresh each time, so a component added by a start() can start in the same
    // frame. Entries are nulled, not erased, to keep the indices steady; those not yet active stay
    // for a later frame.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->started_) {
            pendingStart_[i] = nullptr;
            continue;
        }
        if (c->awoken_ && c->isActiveAndEnabled()) {
            pendingStart_[i] = nullptr;
            c->started_ = true;
            c->start();
        }
    }
    std::erase(pendingStart_, nullptr);
}

void World::step(double frameSeconds) {
    // Time.
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(frameSeconds);
    time_.unscaledTime += frameSeconds;
    // Only scaled time is capped. If the cap were 0.1 and timeScale 0.5, a 2 s stall would move
    // `time` by 0.05 but unscaledTime by 2.
    const float capped = std::min(static_cast<float>(frameSeconds), Time::maxDeltaTime);
    time_.deltaTime = capped * time_.timeScale;
    time_.time += time_.deltaTime;
    // Seeded by the first frame, then moved a fifth of the way to each new delta: 0.010 followed
    // by 0.020 gives 0.012.
    if (time_.frameCount == 1)
        time_.smoothDeltaTime = time_.deltaTime;
    else
        time_.smoothDeltaTime += (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;

    // 1. Input routing.
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->afterInput(*this);
    // 2. Start.
    runPendingStarts();
    // 3. Physics.
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->physicsStep(*this);
    // 4. Update, over the components that existed when the step began.
    const size_t n = updaters_.size();
    // The second bound guards against a list that shrank, as when an update() leads to a flush.
    for (size_t i = 0; i < n && i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->update();
    }
    // 5. Delayed calls. 6. Routines.
    runDelayedCalls();
    runRoutines();
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->animationStep(*this);
    // 7. Late update.
    const size_t m = lateUpdaters_.size();
    for (size_t i = 0; i < m && i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
    }
    // 8. End of frame: destructions, then a requested scene load.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        // Due times are in scaled time, so a timeScale of 0 holds delayed destroys back.
        if (time_.time + kTimeEpsilon >= delayedDestroys_[i].due) {
            if (auto* h = HandleTable::resolve(delayedDestroys_[i].object))
                destroy(*static_cast<Object*>(h));
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    flushDestroyed();
    if (!pendingScene_.empty()) {
        // Moved out and cleared first, so a load requested by the new scene's awake() stays
        // pending for the next frame.
        const std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        loadSceneNow(name);
    }
    content_->afterFrame();
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->afterFrame(*this);
}

void World::broadcastAppPause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i)
        if (components_[i]->isActiveAndEnabled()) components_[i]->onAppPause(paused);
}

void World::broadcastAppQuit() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i)
        if (components_[i]->isActiveAndEnabled()) components_[i]->onAppQuit();
}

// ---------------------------------------------------------------- delayed calls

void World::invoke(Component& owner, std::string_view op, double delay, double period) {
    // Resolved now, so an unknown name or an operation needing an argument throws at the caller
    // and not frames later.
    const OpInfo* info = owner.type().op(op);
    if (!info)
        throw std::logic_error("no operation \"" + std::string(op) + "\" registered for " +
                               owner.type().name);
    if (info->arg != ArgKind::None)
        throw std::logic_error("operation \"" + std::string(op) + "\" of " + owner.type().name +
                               " takes " + argKindName(info->arg) +
                               ", which a delayed call cannot give");
    // A negative delay counts as 0. A negative period means one call; 0 or more repeats.
    invocations_.push_back(
        {owner.handle(), info, time_.time + std::max(0.0, delay), period, time_.frameCount, false});
}

// Only marks the entries, as runDelayedCalls() may be looping over them; it erases them at its
// end. An empty name cancels all of the owner's calls.
void World::cancelInvoke(const Component& owner, std::string_view opOrAll) {
    for (auto& inv : invocations_)
        if (inv.owner == owner.handle() && (opOrAll.empty() || inv.op->name == opOrAll))
            inv.cancelled = true;
}

bool World::isInvoking(const Component& owner, std::string_view op) const {
    for (const auto& inv : invocations_)
        if (!inv.cancelled && inv.owner == owner.handle() && inv.op->name == op) return true;
    return false;
}

void World::runDelayedCalls() {
    // Calls added by an operation lie beyond n and wait for the next frame, even with no delay.
    const size_t n = invocations_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invocations_[i].cancelled) continue;
        if (time_.time + kTimeEpsilon < invocations_[i].due) continue;
        auto* owner = static_cast<Component*>(HandleTable::resolve(invocations_[i].owner));
        // An owner on an object being destroyed is as good as gone, though it is
        // freed only at the end of the frame.
        if (!owner || owner->destroying_ || owner->object().destroying_) {
            invocations_[i].cancelled = true;
            continue;
        }
        const OpInfo* op = invocations_[i].op;
        // Rescheduled or cancelled before the call, which may cancel its own entry or grow the
        // list. The period is added to the due time, not to the present: due at 3.0 with period 1
        // and run at 3.01, it is next due at 4.0. An entry runs at most once a frame, however far
        // behind it is.
        if (invocations_[i].period >= 0)
            invocations_[i].due += std::max(invocations_[i].period, 1e-9);
        else
            invocations_[i].cancelled = true;
        op->call(*owner, std::string());
    }
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component& owner, std::string_view name, Routine routine) {
    // The handle is now ours: each way out must destroy it or give it to a slot.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.object().activeInHierarchy() || owner.destroying_ || owner.object().destroying_) {
        log_->write("routine \"" + std::string(name) + "\" not started: object \"" +
                    owner.object().name() + "\" is inactive or being destroyed");
        h.destroy();
        return;
    }
    RoutineSlot* slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        // Allocated singly, so waiters and promises can keep a slot's address while slots_ grows.
        slots_.push_back(std::make_unique<RoutineSlot>());
        slot = slots_.back().get();
        slot->world = this;
    }
    slot->handle = h;
    slot->owner = owner.handle();
    slot->name = intern(name);
    slot->active = true;
    slot->stopRequested = false;
    h.promise().slot = slot;
    // Runs the routine up to its first wait right here, so an exception it throws reaches the
    // caller of startRoutine().
    resume(*slot);
}

void World::resume(RoutineSlot& slot) {
    slot.runningNow = true;
    // Resumes nest when one routine starts another, so the outer one is restored afterwards.
    RoutineSlot* previous = running_;
    running_ = &slot;
    slot.handle.resume();
    running_ = previous;
    slot.runningNow = false;
    if (slot.handle.done() || slot.stopRequested) {
        // Copied out first, because the promise holding it dies with the frame in freeSlot().
        std::exception_ptr error = slot.handle.promise().error;
        freeSlot(slot);
        if (error) std::rethrow_exception(error);
    }
}

void World::freeSlot(RoutineSlot& slot) {
    slot.handle.destroy();
    slot.handle = {};
    slot.active = false;
    // Voids waiters left over from the old routine: one recorded at generation 4 no longer matches
    // once the slot is at 5.
    ++slot.generation;
    freeSlots_.push_back(&slot);
}

void World::stopSlot(RoutineSlot& slot) {
    // A coroutine frame cannot be destroyed while it executes, so a routine that stops itself is
    // only flagged, and resume() frees it once it suspends or ends.
    if (slot.runningNow)
        slot.stopRequested = true;
    else
        freeSlot(slot);
}

void World::stopRoutines(const Component& owner, const std::string* nameOrAll) {
    for (auto& s : slots_)
        if (s->active && !s->stopRequested && s->owner == owner.handle() &&
            (!nameOrAll || s->name == nameOrAll))
            stopSlot(*s);
}

size_t World::runningRoutineCount() const {
    size_t n = 0;
    for (const auto& s : slots_)
        if (s->active && !s->stopRequested) ++n;
    return n;
}

void World::waitNextFrame(RoutineSlot& slot) {
    // The stamp stops a wait from ending in the frame it began: one begun in update() of frame 10
    // is put back by that frame's runRoutines() and resumes in frame 11.
    slot.waitFrame = time_.frameCount;
    frameWaiters_.push_back({&slot, slot.generation});
}

void World::waitSeconds(RoutineSlot& slot, double seconds) {
    slot.waitFrame = time_.frameCount;
    // Counts scaled time. Even a wait of 0 seconds lasts until the next frame.
    slot.waitUntil = time_.time + seconds;
    timeWaiters_.push_back({&slot, slot.generation});
}

void World::runRoutines() {
    // A routine whose owner is being destroyed takes no more steps, as it gets no
    // more updates; the end of the frame frees it.
    auto valid = [](const Waiter& w) {
        if (!w.slot->active || w.slot->stopRequested || w.slot->generation != w.generation)
            return false;
        auto* owner = static_cast<Component*>(HandleTable::resolve(w.slot->owner));
        return owner && !owner->destroying_ && !owner->object().destroying_;
    };
    const int64_t frame = time_.frameCount;

    // Routines waiting one frame, in the order they began to wait.
    frameWaitersNext_.clear();
    // Swapped out so that waits begun by the resumed routines gather in frameWaiters_ and are not
    // visited in this pass.
    frameWaitersNext_.swap(frameWaiters_);
    for (size_t i = 0; i < frameWaitersNext_.size(); ++i) {
        const Waiter w = frameWaitersNext_[i];
        if (!valid(w)) continue;
        if (w.slot->waitFrame < frame)
            resume(*w.slot);
        else
            frameWaiters_.push_back(w);
    }
    frameWaitersNext_.clear();

    // Routines whose wait in seconds is over.
    const size_t n = timeWaiters_.size();
    // Compacts in place: `keep` never passes i, and waiters no longer valid are simply not copied.
    // With A, B, C waiting and B due, A and C end up at 0 and 1, and a wait added meanwhile at 3
    // moves to 2.
    size_t keep = 0;
    for (size_t i = 0; i < n; ++i) {
        // Copied, as a resumed routine may append to timeWaiters_ and move its storage.
        const Waiter w = timeWaiters_[i];
        if (!valid(w)) continue;
        if (w.slot->waitFrame < frame && time_.time + kTimeEpsilon >= w.slot->waitUntil) {
            // Take it off the list before resuming: the routine may wait again.
            timeWaiters_[i].slot = nullptr;
            resume(*w.slot);
        } else {
            timeWaiters_[keep++] = w;
        }
    }
    // Entries added while resuming sit after n; keep them.
    for (size_t i = n; i < timeWaiters_.size(); ++i) timeWaiters_[keep++] = timeWaiters_[i];
    timeWaiters_.resize(keep);
}

}  // namespace engine
