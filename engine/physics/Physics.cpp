#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Object.h"
#include "engine/physics/BroadphaseStages.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Overlap.h"

namespace engine {

namespace {

// Broadphase groups: only pairs with a mover are ever considered.
constexpr int kStaticGroup = 1;
constexpr int kMoverGroup = 2;
constexpr int kQueryGroup = 4;

btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 glmOf(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// The nearest object at or above `o` that carries a mover or a rigid body.
const Object* moverRootOf(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (p->getComponent<CharacterController>() || p->getComponent<Rigidbody>()) return p;
    return nullptr;
}

// What the collision shape was built from; fields may change at any time.
struct ShapeKey {
    Vec3 scale{0};
    Vec3 center{0};
    Vec3 dims{0};  // box size, or (radius, height, axis)
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey keyOf(const Collider& c, Collider::Shape shape, const Vec3& scale) {
    ShapeKey k;
    k.scale = scale;
    k.center = c.center;
    k.trigger = c.isTrigger;
    switch (shape) {
        case Collider::Shape::Box:
            k.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            k.dims = {cap.radius, cap.height, static_cast<float>(cap.direction)};
            break;
        }
    }
    return k;
}

// The fields of `c` bit for bit those the key was made from.
bool sameBits(const Collider& c, Collider::Shape shape, const ShapeKey& key) {
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    auto differ = [&](const Vec3& a, const Vec3& b) {
        return (bits(a.x) ^ bits(b.x)) | (bits(a.y) ^ bits(b.y)) | (bits(a.z) ^ bits(b.z));
    };
    uint32_t d = differ(c.center, key.center) | static_cast<uint32_t>(c.isTrigger != key.trigger);
    switch (shape) {
        case Collider::Shape::Box:
            d |= differ(static_cast<const BoxCollider&>(c).size, key.dims);
            break;
        case Collider::Shape::Sphere:
            d |= bits(static_cast<const SphereCollider&>(c).radius) ^ bits(key.dims.x);
            break;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            d |= (bits(cap.radius) ^ bits(key.dims.x)) | (bits(cap.height) ^ bits(key.dims.y)) |
                 (bits(static_cast<float>(cap.direction)) ^ bits(key.dims.z));
            break;
        }
    }
    return d == 0;
}

// keyOf(c, shape, c.syncedScale) == key, without making the key. Sync stores
// the scale in both, so their parts match unless it is not a number; `plain`
// (kept by sync) says no part of the key is one. Then equal bits are equal
// fields, which a few integer compares tell; a 0 that turned -0 takes the
// compare field by field.
bool sameFields(const Collider& c, Collider::Shape shape, const ShapeKey& key, bool plain) {
    if (!plain) return false;
    if (sameBits(c, shape, key)) return true;
    if (!(c.center == key.center) || c.isTrigger != key.trigger) return false;
    switch (shape) {
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(c).size == key.dims;
        case Collider::Shape::Sphere:
            return static_cast<const SphereCollider&>(c).radius == key.dims.x;
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            return cap.radius == key.dims.x && cap.height == key.dims.y &&
                   static_cast<float>(cap.direction) == key.dims.z;
        }
    }
    return false;
}

struct Body {
    static void* operator new(size_t size) {
        if (void* p = bulletMemoryAllocate(size)) return p;
        throw std::bad_alloc();
    }
    static void operator delete(void* p) { bulletMemoryFree(p); }

    Collider* collider;
    std::unique_ptr<btCollisionShape> shape;
    HandleId handle;
    HandleId moverRoot;  // empty for static colliders
    size_t index = 0;    // in Impl::bodies and Impl::watch
    Collider::Shape kind = Collider::Shape::Box;
    ShapeKey key;  // what the shape was built from
    btCollisionObject object;
};

// What each step's check of a body reads, kept apart from the bodies in one
// array of small entries: the walk over it then touches little more than the
// colliders' own fields. Those lie within 32 bytes from isTrigger (padding
// included); the entry keeps their bytes as the last sync left them, in two
// windows of 16: from `bytes` and from `bytes + tail`. Equal bytes are equal
// fields, told with a few integer compares; other bytes are compared field by
// field (a 0 that became -0 is no change).
struct Watch {
    enum : uint8_t { Built = 1, Plain = 2, Windowed = 4, Moved = 8 };
    static constexpr uint8_t kSteady = Built | Plain | Windowed;
    const unsigned char* bytes = nullptr;
    unsigned char seen[32] = {};
    uint8_t tail = 0;
    // Built: the shape exists. Plain: no part of its key is NaN (key == key).
    // Windowed: the fields fit the two windows. Moved: its object moved since
    // the last sync of every body.
    uint8_t flags = 0;

    explicit Watch(Collider& c) {
        const auto* base = reinterpret_cast<const unsigned char*>(&c.isTrigger);
        auto at = [](const auto& field) { return reinterpret_cast<const unsigned char*>(&field); };
        const unsigned char *lo = at(c.center), *hi = at(c.center) + sizeof(c.center);
        auto span = [&](const auto& field) {
            lo = std::min(lo, at(field));
            hi = std::max(hi, at(field) + sizeof(field));
        };
        switch (c.shape()) {
            case Collider::Shape::Box:
                span(static_cast<const BoxCollider&>(c).size);
                break;
            case Collider::Shape::Sphere:
                span(static_cast<const SphereCollider&>(c).radius);
                break;
            case Collider::Shape::Capsule: {
                const auto& cap = static_cast<const CapsuleCollider&>(c);
                span(cap.radius);
                span(cap.height);
                span(cap.direction);
                break;
            }
        }
        if (!(lo > base && hi - base >= 16 && hi - base <= 32)) return;
        bytes = base;
        tail = static_cast<uint8_t>(hi - base - 16);
        flags |= Windowed;
    }
    void keepBytes() {
        if (!(flags & Windowed)) return;
        std::memcpy(seen, bytes, 16);
        std::memcpy(seen + 16, bytes + tail, 16);
    }
    bool sameBytes() const {
#if defined(__SSE2__)
        auto load = [](const unsigned char* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i differ = _mm_or_si128(_mm_xor_si128(load(bytes), load(seen)),
                                            _mm_xor_si128(load(bytes + tail), load(seen + 16)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xffff;
#else
        uint64_t now[4], then[4];
        std::memcpy(now, bytes, 16);
        std::memcpy(now + 2, bytes + tail, 16);
        std::memcpy(then, seen, 32);
        return ((now[0] ^ then[0]) | (now[1] ^ then[1]) | (now[2] ^ then[2]) |
                (now[3] ^ then[3])) == 0;
#endif
    }
};

// Solid colliders outside a mover's own hierarchy block it.
struct Blocks {
    const Body* self;
    const Object* root;
    bool operator()(const btCollisionObject* o) const {
        auto* body = static_cast<Body*>(o->getUserPointer());
        if (!body || body == self || body->collider->isTrigger) return false;
        const Object& other = body->collider->object();
        return &other != root && !other.isDescendantOf(*root);
    }
};

// Both solid, or two parts of one mover: such a pair raises no trigger event.
bool eventless(const btCollisionObject* a, const btCollisionObject* b) {
    auto* ba = static_cast<const Body*>(a->getUserPointer());
    auto* bb = static_cast<const Body*>(b->getUserPointer());
    if (!ba || !bb) return false;
    if (!ba->collider->isTrigger && !bb->collider->isTrigger) return true;
    return ba->collider->isMover && bb->collider->isMover && ba->moverRoot == bb->moverRoot;
}

// A pair's narrow phase that holds one contact manifold, made on the pair's
// first step and freed with the pair, as Bullet's own algorithms do, so the
// dispatcher's manifold list (whose order is the order of the trigger
// events) stays as it would be.
class ManifoldPair : public btCollisionAlgorithm {
public:
    explicit ManifoldPair(const btCollisionAlgorithmConstructionInfo& info)
        : btCollisionAlgorithm(info) {}
    ~ManifoldPair() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_) out.push_back(manifold_);
    }

protected:
    btPersistentManifold& manifold(const btCollisionObjectWrapper* a,
                                   const btCollisionObjectWrapper* b) {
        if (!manifold_)
            manifold_ =
                m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        return *manifold_;
    }

private:
    btPersistentManifold* manifold_ = nullptr;
};

// Stands in for the narrow phase of an eventless pair: its manifold never
// holds a contact point.
class EventlessPair final : public ManifoldPair {
public:
    using ManifoldPair::ManifoldPair;
    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult*) override {
        manifold(a, b);
    }
};

bool simple(const btCollisionShape* s) {
    const int type = s->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
           type == CAPSULE_SHAPE_PROXYTYPE;
}

// A shape as the exact overlap tests see it: its full size, no margin.
struct Volume {
    int type;
    OverlapSphere sphere;
    OverlapCapsule capsule;
    OverlapBox box;
};

Volume volumeOf(const btCollisionShape* s, const btTransform& t) {
    const Vec3 origin = glmOf(t.getOrigin());
    Volume v{s->getShapeType(), {}, {}, {}};
    switch (v.type) {
        case SPHERE_SHAPE_PROXYTYPE:
            v.sphere = {origin, static_cast<const btSphereShape*>(s)->getRadius()};
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* cap = static_cast<const btCapsuleShape*>(s);
            const Vec3 along =
                glmOf(t.getBasis().getColumn(cap->getUpAxis())) * cap->getHalfHeight();
            v.capsule = {origin - along, origin + along, cap->getRadius()};
            break;
        }
        default:
            v.box.center = origin;
            for (int i = 0; i < 3; ++i) v.box.axes[i] = glmOf(t.getBasis().getColumn(i));
            v.box.half = glmOf(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
            break;
    }
    return v;
}

Volume volumeOf(const btCollisionObjectWrapper* w) {
    return volumeOf(w->getCollisionShape(), w->getWorldTransform());
}

bool overlap(const Volume& a, const Volume& b) {
    if (a.type > b.type) return overlap(b, a);  // box < sphere < capsule
    switch (a.type) {
        case BOX_SHAPE_PROXYTYPE:
            if (b.type == BOX_SHAPE_PROXYTYPE) return overlaps(a.box, b.box);
            if (b.type == SPHERE_SHAPE_PROXYTYPE) return overlaps(b.sphere, a.box);
            return overlaps(b.capsule, a.box);
        case SPHERE_SHAPE_PROXYTYPE:
            if (b.type == SPHERE_SHAPE_PROXYTYPE) return overlaps(a.sphere, b.sphere);
            return overlaps(a.sphere, b.capsule);
        default:
            return overlaps(a.capsule, b.capsule);
    }
}
static_assert(BOX_SHAPE_PROXYTYPE < SPHERE_SHAPE_PROXYTYPE &&
              SPHERE_SHAPE_PROXYTYPE < CAPSULE_SHAPE_PROXYTYPE);

// The narrow phase of a trigger pair of simple shapes: an exact overlap test
// instead of Bullet's margin-rounded, contact-cached answer (and its full
// distance search, which a sphere and a box would get). Its manifold comes
// and goes as the eventless pair's does and holds one point while the
// shapes overlap.
class TriggerPair final : public ManifoldPair {
public:
    using ManifoldPair::ManifoldPair;
    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult*) override {
        btPersistentManifold& m = manifold(a, b);
        const bool now = overlap(volumeOf(a), volumeOf(b));
        if (now == (m.getNumContacts() > 0)) return;
        if (now)
            m.addManifoldPoint(btManifoldPoint(a->getWorldTransform().getOrigin(),
                                               b->getWorldTransform().getOrigin(),
                                               btVector3(0, 1, 0), 0));
        else
            m.clearManifold();
    }
};

// Pairs that can raise a trigger event get an exact overlap test (Bullet's
// narrow phase for shapes it has no such test for); the others (a runner
// standing on the road, a runner inside its own zones) get none.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // What Bullet's list of manifolds holds room for, without growing it.
    size_t manifoldRoom() const { return static_cast<size_t>(m_manifoldsPtr.capacity()); }
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared,
                                        ebtDispatcherQueryType query) override {
        if (query != BT_CONTACT_POINT_ALGORITHMS)
            return btCollisionDispatcher::findAlgorithm(a, b, shared, query);
        btCollisionAlgorithmConstructionInfo info(this, 0);
        if (eventless(a->getCollisionObject(), b->getCollisionObject()))
            return new (allocateCollisionAlgorithm(sizeof(EventlessPair))) EventlessPair(info);
        if (simple(a->getCollisionShape()) && simple(b->getCollisionShape()))
            return new (allocateCollisionAlgorithm(sizeof(TriggerPair))) TriggerPair(info);
        return btCollisionDispatcher::findAlgorithm(a, b, shared, query);
    }
};

uint64_t pairKey(const Collider* a, const Collider* b) {
    uint32_t x = a->handle().slot, y = b->handle().slot;
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

// Bullet's default pools hold 4096 contact manifolds and pair algorithms
// (4.4 MB, every page written up front). The busiest scene measured, the arena
// with 30 enemies, peaks at under 600 of each; past the pool Bullet falls back
// to the heap.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

struct Physics::Impl {
    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<Watch> watch;  // one per body, in the same order

    struct Pair {
        Ref<Collider> a, b;
        uint64_t key;
    };
    std::vector<Pair> overlapping;  // trigger pairs overlapping after the last step
    // Scratch of each step, kept for its capacity so a step allocates nothing:
    // the pairs as they stand, and sorted keys of both lists for the lookups.
    std::vector<Pair> current;
    std::vector<uint64_t> currentKeys, overlappingKeys;
    std::vector<char> seen;
    // Bodies added since the last step: their broadphase bounds still lack the
    // contact margin that the step's refresh adds.
    std::vector<Body*> unbounded;
    // The bodies of movers: Bullet's active objects, whose bounds each pass refreshes.
    std::vector<Body*> movers;
    // The trigger events of a step, sent once all are known. Room for a
    // magnet's burst of pickups is taken up front, so no step of a run grows it.
    struct Event {
        Ref<Collider> self, other;
        bool enter;
    };
    std::vector<Event> events;

    // Bit b of apart[a]: layers a and b are not paired.
    std::array<uint32_t, 32> apart{};
    bool anyApart = false;
    static uint32_t layerBit(const Collider& c) {
        const int layer = c.object().layer();
        return layer >= 0 && layer < 32 ? 1u << layer : 0;
    }
    bool keptApart(const Collider& a, const Collider& b) const {
        const int layer = a.object().layer();
        return anyApart && layer >= 0 && layer < 32 &&
               (apart[static_cast<size_t>(layer)] & layerBit(b));
    }
    // Bullet's broadphase asks before it pairs two proxies.
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
                return false;
            if (!impl->anyApart) return true;
            const auto* ba = static_cast<const Body*>(
                static_cast<const btCollisionObject*>(a->m_clientObject)->getUserPointer());
            const auto* bb = static_cast<const Body*>(
                static_cast<const btCollisionObject*>(b->m_clientObject)->getUserPointer());
            return !ba || !bb || !impl->keptApart(*ba->collider, *bb->collider);
        }
    } filter;

    // A magnet zone sweeping a row of coins, doubled for the events; the
    // pair lists trade places each step, so both get the room.
    Impl() {
        events.reserve(256);
        colliderTypes.reserve(64);
        for (auto* pairs : {&overlapping, &current}) pairs->reserve(128);
        currentKeys.reserve(128);
        overlappingKeys.reserve(128);
        seen.reserve(128);
    }

    // A step meets no more trigger pairs than Bullet has manifolds, so the
    // step's lists grow with Bullet's own list and only when it grows, not
    // one by one over the steps after as a crowd presses closer.
    void roomForPairs() {
        const size_t n = dispatcher.manifoldRoom();
        for (auto* pairs : {&overlapping, &current}) pairs->reserve(n);
        currentKeys.reserve(n);
        overlappingKeys.reserve(n);
        seen.reserve(n);
        events.reserve(4 * n);  // each pair's enter or leave, both ways
    }

    static Body* bodyOf(const Collider& c) { return static_cast<Body*>(c.physicsBody); }

    std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vec3& scale) {
        const Vec3 s = glm::abs(scale);
        switch (c.shape()) {
            case Collider::Shape::Box: {
                const Vec3 half = static_cast<const BoxCollider&>(c).size * s * 0.5f;
                auto box = std::make_unique<btBoxShape>(bt(glm::max(half, Vec3(1e-4f))));
                return box;
            }
            case Collider::Shape::Sphere: {
                const float r = scaledRadius(static_cast<const SphereCollider&>(c), s);
                return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            }
            case Collider::Shape::Capsule: {
                const auto& cap = static_cast<const CapsuleCollider&>(c);
                const int axis = static_cast<int>(cap.direction);
                const ScaledCapsule sized = scaledCapsule(cap, s);
                const float r = std::max(sized.radius, 1e-4f);
                const float cylinder = std::max(sized.length - 2 * r, 0.0f);
                if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
                if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
                return std::make_unique<btCapsuleShape>(r, cylinder);
            }
        }
        return nullptr;
    }

    btTransform worldTransform(const Collider& c) {
        const Object& o = c.object();
        btTransform t;
        t.setOrigin(bt(o.transformPoint(c.center)));
        t.setRotation(bt(o.rotation()));
        return t;
    }

    World* world_ = nullptr;
    std::vector<Object*> moved;

    // Whether components of a type are colliders, as dynamic_cast would say,
    // for the types met on moved objects: the same few each step.
    std::vector<std::pair<const std::type_info*, bool>> colliderTypes;
    Collider* asCollider(Component& c) {
        const std::type_info* type = &typeid(c);
        for (const auto& [t, is] : colliderTypes)
            if (t == type) return is ? static_cast<Collider*>(&c) : nullptr;
        auto* collider = dynamic_cast<Collider*>(&c);
        colliderTypes.emplace_back(type, collider != nullptr);
        return collider;
    }

    // Brings every body up to date, in the order of the bodies (the order in
    // which their bounds move matters to the broadphase). Only the objects that
    // moved are looked at; the others' colliders are checked for changed fields.
    void syncAll() {
        if (world_) world_->takeMovedObjects(moved);
        for (Object* o : moved)
            for (size_t i = 0; i < o->componentCount(); ++i)
                if (auto* c = asCollider(o->component(i)); c && c->physicsBody)
                    watch[bodyOf(*c)->index].flags |= Watch::Moved;
        // Mostly colliders that are not in cache: fetch the fields checked
        // (isTrigger on to the shape's own, under 32 bytes) ahead.
        constexpr size_t kAhead = 8;
        const size_t n = watch.size();
        Watch* const entries = watch.data();  // a sync changes no entry but its own
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) {
                if (const unsigned char* ahead = entries[i + kAhead].bytes) {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 31);
                }
            }
            Watch& w = entries[i];
            if (w.flags == Watch::kSteady && w.sameBytes()) continue;
            const Body& b = *bodies[i];
            if ((w.flags & Watch::Moved) || !(w.flags & Watch::Built) ||
                !sameFields(*b.collider, b.kind, b.key, (w.flags & Watch::Plain) != 0))
                sync(*bodies[i]);
            w.flags &= static_cast<uint8_t>(~Watch::Moved);
        }
    }

    // Brings a body's shape and transform up to date with its collider.
    void sync(Body& b) {
        Collider& c = *b.collider;
        Watch& w = watch[b.index];
        const Object& o = c.object();
        const bool built = w.flags & Watch::Built;
        const ShapeKey key =
            keyOf(c, b.kind, c.syncedStamp == o.transformStamp() ? c.syncedScale : o.lossyScale());
        if (c.syncedStamp == o.transformStamp() && built && key == b.key) {
            w.keepBytes();
            return;
        }
        if (!built || !(key == b.key)) {
            // A pair's narrow phase was chosen by what the collider was.
            if (built && key.trigger != b.key.trigger && b.object.getBroadphaseHandle())
                world.getPairCache()->cleanProxyFromPairs(b.object.getBroadphaseHandle(),
                                                          &dispatcher);
            b.shape = makeShape(c, key.scale);
            b.object.setCollisionShape(b.shape.get());
            int flags = b.object.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            b.object.setCollisionFlags(flags);
            b.key = key;
            w.flags = static_cast<uint8_t>((w.flags & ~Watch::Plain) | Watch::Built |
                                           (key == key ? Watch::Plain : 0));
            c.syncedScale = key.scale;
        }
        b.object.setWorldTransform(worldTransform(c));
        if (b.object.getBroadphaseHandle()) world.updateSingleAabb(&b.object);
        c.syncedStamp = o.transformStamp();
        w.keepBytes();
    }
};

namespace {

// Bullet's allocator is in place before the first Bullet object is made.
std::unique_ptr<Physics::Impl> makeImpl() {
    installBulletMemory();
    return std::make_unique<Physics::Impl>();
}

}  // namespace

Physics::Physics() : impl_(makeImpl()) {
    impl_->filter.impl = impl_.get();
    impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    // Each step's sync moves the bounds of what moved; Bullet then refreshes
    // only the movers' (the active bodies), not every parked copy's (see
    // BroadphaseStages.h).
    impl_->world.setForceUpdateAllAabbs(false);
}

Physics::~Physics() {
    for (auto& b : impl_->bodies) {
        impl_->world.removeCollisionObject(&b->object);
        b->collider->physicsBody = nullptr;
    }
}

Physics& physicsOf(World& world) {
    if (auto* p = world.system<Physics>()) return *p;
    world.addSystem(std::make_unique<Physics>());
    return *world.system<Physics>();
}

void Physics::setLayersPaired(int a, int b, bool paired) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32 || layersPaired(a, b) == paired) return;
    Impl& m = *impl_;
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const uint32_t bit = 1u << y;
        uint32_t& row = m.apart[static_cast<size_t>(x)];
        row = paired ? row & ~bit : row | bit;
    }
    m.anyApart = std::any_of(m.apart.begin(), m.apart.end(), [](uint32_t r) { return r != 0; });
    if (!paired) return;  // the step drops such pairs from then on
    // Bullet pairs bounds as they begin to overlap; those already overlapping
    // are paired here.
    struct Meet : btBroadphaseAabbCallback {
        btOverlappingPairCache* cache;
        btBroadphaseProxy* self;
        bool process(const btBroadphaseProxy* other) override {
            if (other != self)
                cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
            return true;
        }
    };
    const uint32_t layers = (1u << a) | (1u << b);
    for (const auto& body : m.bodies) {
        btBroadphaseProxy* proxy = body->object.getBroadphaseHandle();
        if (!proxy || !(Impl::layerBit(*body->collider) & layers)) continue;
        Meet meet;
        meet.cache = m.world.getPairCache();
        meet.self = proxy;
        m.broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, meet);
    }
}

bool Physics::layersPaired(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return !(impl_->apart[static_cast<size_t>(a)] & (1u << b));
}

size_t Physics::colliderCount() const {
    return impl_->bodies.size();
}

const Collider& Physics::collider(size_t index) const {
    return *impl_->bodies[index]->collider;
}

void Physics::add(Collider& c) {
    if (c.physicsBody) return;
    auto body = std::make_unique<Body>();
    body->collider = &c;
    body->kind = c.shape();
    body->handle = c.handle();
    body->object.setUserPointer(body.get());
    c.physicsBody = body.get();
    c.syncedStamp = ~0ull;
    const Object* root = moverRootOf(c.object());
    c.isMover = root != nullptr;
    body->moverRoot = root ? root->handle() : HandleId{};
    impl_->world_ = &c.world();
    c.object().watchTransform();
    body->index = impl_->bodies.size();
    impl_->watch.emplace_back(c);
    Body* b = body.get();
    impl_->bodies.push_back(std::move(body));
    impl_->sync(*b);
    const int group = c.isMover ? kMoverGroup : kStaticGroup;
    const int mask =
        c.isMover ? (kStaticGroup | kMoverGroup | kQueryGroup) : (kMoverGroup | kQueryGroup);
    impl_->world.addCollisionObject(&b->object, group, mask);
    if (!c.isMover) b->object.setActivationState(ISLAND_SLEEPING);
    impl_->unbounded.push_back(b);
    if (c.isMover) impl_->movers.push_back(b);
}

void Physics::remove(Collider& c) {
    Body* b = Impl::bodyOf(c);
    if (!b) return;
    impl_->world.removeCollisionObject(&b->object);
    c.physicsBody = nullptr;
    std::erase(impl_->unbounded, b);
    std::erase(impl_->movers, b);
    auto& bodies = impl_->bodies;
    const size_t at = b->index;
    std::swap(bodies[at], bodies.back());
    bodies[at]->index = at;
    bodies.pop_back();
    std::swap(impl_->watch[at], impl_->watch.back());
    impl_->watch.pop_back();
    // A collider that goes away leaves its pairs without a leave event.
    std::erase_if(impl_->overlapping,
                  [&](const Impl::Pair& p) { return p.a.get() == &c || p.b.get() == &c; });
}

void Physics::refreshMovers(Object& root) {
    std::vector<Collider*> affected;
    for (auto& b : impl_->bodies) {
        Object& o = b->collider->object();
        if (&o == &root || o.isDescendantOf(root)) affected.push_back(b->collider);
    }
    for (Collider* c : affected) {
        remove(*c);
        add(*c);
    }
}

void Physics::objectDestroyed(Object& object) {
    for (size_t i = 0; i < object.componentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(&object.component(i))) remove(*c);
}

void Physics::physicsStep(World& /*world*/) {
    Impl& m = *impl_;
    m.syncAll();
    // What Bullet's refresh of every body would still change: the bounds of
    // new bodies, in the world's order of bodies, as it went.
    std::sort(m.unbounded.begin(), m.unbounded.end(), [](const Body* a, const Body* b) {
        return a->object.getWorldArrayIndex() < b->object.getWorldArrayIndex();
    });
    for (Body* b : m.unbounded) m.world.updateSingleAabb(&b->object);
    m.unbounded.clear();
    // Bullet's collision pass, but its refresh of the active bodies' bounds
    // over the movers alone instead of a walk over every body.
    std::sort(m.movers.begin(), m.movers.end(), [](const Body* a, const Body* b) {
        return a->object.getWorldArrayIndex() < b->object.getWorldArrayIndex();
    });
    for (Body* b : m.movers) m.world.updateSingleAabb(&b->object);
    findPairsKeepingProxiesDynamic(m.world, m.broadphase);
    m.dispatcher.dispatchAllCollisionPairs(m.world.getPairCache(), m.world.getDispatchInfo(),
                                           &m.dispatcher);

    // Overlapping pairs with a trigger among them, as they stand now.
    m.roomForPairs();
    m.current.clear();
    const int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int k = 0; k < pm->getNumContacts() && !touching; ++k)
            touching = pm->getContactPoint(k).getDistance() <= 1e-4f;
        if (!touching) continue;
        auto* ba = static_cast<Body*>(pm->getBody0()->getUserPointer());
        auto* bb = static_cast<Body*>(pm->getBody1()->getUserPointer());
        if (!ba || !bb) continue;
        if (!ba->collider->isTrigger && !bb->collider->isTrigger) continue;
        if (m.keptApart(*ba->collider, *bb->collider)) continue;  // parted since they paired
        // The parts of one mover (a runner and its own zones) do not meet.
        if (ba->collider->isMover && bb->collider->isMover && ba->moverRoot == bb->moverRoot)
            continue;
        m.current.push_back({ba->collider, bb->collider, pairKey(ba->collider, bb->collider)});
    }
    auto sortedKeys = [](const std::vector<Impl::Pair>& pairs, std::vector<uint64_t>& keys) {
        keys.clear();
        for (const auto& p : pairs) keys.push_back(p.key);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    };
    auto has = [](const std::vector<uint64_t>& keys, uint64_t key) {
        return std::binary_search(keys.begin(), keys.end(), key);
    };
    // One entry a pair, the first met in manifold order.
    sortedKeys(m.current, m.currentKeys);
    m.seen.assign(m.currentKeys.size(), 0);
    size_t kept = 0;
    for (size_t i = 0; i < m.current.size(); ++i) {
        const auto& keys = m.currentKeys;
        const auto at = std::lower_bound(keys.begin(), keys.end(), m.current[i].key);
        char& seen = m.seen[static_cast<size_t>(at - keys.begin())];
        if (seen) continue;
        seen = 1;
        if (kept != i) m.current[kept] = m.current[i];
        ++kept;
    }
    m.current.erase(m.current.begin() + static_cast<std::ptrdiff_t>(kept), m.current.end());

    // Differences against the last step become events; they are collected first,
    // since the handlers may move, disable or destroy anything.
    auto& events = m.events;
    events.clear();
    sortedKeys(m.overlapping, m.overlappingKeys);
    for (const auto& p : m.current)
        if (!has(m.overlappingKeys, p.key)) {
            events.push_back({p.a, p.b, true});
            events.push_back({p.b, p.a, true});
        }
    for (const auto& p : m.overlapping)
        if (!has(m.currentKeys, p.key)) {
            events.push_back({p.a, p.b, false});
            events.push_back({p.b, p.a, false});
        }
    m.overlapping.swap(m.current);

    for (const Impl::Event& e : events) {
        Collider* self = e.self.get();
        Collider* other = e.other.get();
        if (!self || !other) continue;
        Object& o = self->object();
        for (size_t i = 0; i < o.componentCount(); ++i) {
            Component& c = o.component(i);
            if (!c.isActiveAndEnabled()) continue;
            if (e.enter)
                c.onTriggerEnter(*other);
            else
                c.onTriggerExit(*other);
            if (!e.self.get() || !e.other.get()) break;
        }
    }
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                      uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
    Impl& m = *impl_;
    m.syncAll();
    const Vec3 dir = glm::length(direction) > 0 ? glm::normalize(direction) : Vec3(0, 0, 1);
    const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t, uint32_t layers, bool withTriggers)
            : ClosestRayResultCallback(f, t), mask(layers), triggers(withTriggers) {
            m_collisionFilterGroup = kQueryGroup;
            m_collisionFilterMask = kStaticGroup | kMoverGroup;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* body = static_cast<Body*>(obj->getUserPointer());
            if (!body) return false;
            if (body->collider->isTrigger && !triggers) return false;
            if (!(mask & (1u << body->collider->object().layer()))) return false;
            return ClosestRayResultCallback::needsCollision(proxy);
        }
        uint32_t mask;
        bool triggers;
    } cb(from, to, layerMask, hitTriggers);
    m.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->collider = static_cast<Body*>(cb.m_collisionObject->getUserPointer())->collider;
        hit->object = &hit->collider->object();
        hit->point = glmOf(cb.m_hitPointWorld);
        hit->normal = glmOf(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * maxDistance;
    }
    return true;
}

size_t Physics::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                              std::vector<Collider*>& out, bool hitTriggers) {
    Impl& m = *impl_;
    m.syncAll();
    out.clear();
    // Bullet's bounds find the candidates (they always hold the whole shape);
    // the exact test drops those whose bounds alone reach the sphere.
    struct Candidates : btBroadphaseAabbCallback {
        Candidates(const Volume& v, uint32_t layers, bool withTriggers, std::vector<Collider*>& o)
            : query(v), mask(layers), triggers(withTriggers), found(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* body = static_cast<const Body*>(obj->getUserPointer());
            if (!body) return true;
            Collider* c = body->collider;
            if (c->isTrigger && !triggers) return true;
            if (!(mask & (1u << c->object().layer()))) return true;
            const btCollisionShape* s = obj->getCollisionShape();
            // Every shape made here is simple; any other would count by its bounds.
            if (!simple(s) || overlap(query, volumeOf(s, obj->getWorldTransform())))
                found.push_back(c);
            return true;
        }
        Volume query;
        uint32_t mask;
        bool triggers;
        std::vector<Collider*>& found;
    };
    const Volume sphere{SPHERE_SHAPE_PROXYTYPE, {center, radius}, {}, {}};
    Candidates cb(sphere, layerMask, hitTriggers, out);
    m.broadphase.aabbTest(bt(center - Vec3(radius)), bt(center + Vec3(radius)), cb);
    return out.size();
}

// ---------------------------------------------------------------- the character mover

namespace {

struct SweepResult {
    bool hit = false;
    float distance = 0;  // along the sweep direction
    Vec3 normal{0};
    Vec3 point{0};
};

// An upright capsule cast in a straight line: its segment's ends at the start
// and at the end of the cast, and its radius.
struct CapsuleCast {
    Vec3 ends[4];
    float radius;
};

// The cast's extent along `axis`.
std::pair<float, float> spanOf(const CapsuleCast& cast, const Vec3& axis) {
    float lo = glm::dot(cast.ends[0], axis), hi = lo;
    for (int k = 1; k < 4; ++k) {
        const float p = glm::dot(cast.ends[k], axis);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    return {lo, hi};
}

// How far apart a cast capsule and a box stay all along the cast, at the least
// (0 when they may meet): the widest gap between the two along one of the
// box's own axes. Bullet's box lies within its full half extents, and its
// convex cast only reports a surface it comes within a thousandth of a unit
// of, so a box that stays clear by more than that is never met.
float clearance(const CapsuleCast& cast, const btBoxShape& box, const btTransform& at) {
    const Vec3 center = glmOf(at.getOrigin());
    const Vec3 half = glmOf(box.getHalfExtentsWithMargin());
    float gap = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec3 axis = glmOf(at.getBasis().getColumn(i));
        const float c = glm::dot(center, axis);
        const auto [lo, hi] = spanOf(cast, axis);
        gap =
            std::max({gap, (lo - cast.radius) - (c + half[i]), (c - half[i]) - (hi + cast.radius)});
    }
    return gap;
}

// The same for a capsule (a crowd pressing round the player), seen along up,
// along the cast's way over the ground and across it, and from the nearest
// point of that way toward the capsule's centre: for two upright capsules the
// last is the direction in which they are nearest.
float clearance(const CapsuleCast& cast, const btCapsuleShape& capsule, const btTransform& at) {
    const Vec3 center = glmOf(at.getOrigin());
    const Vec3 along =
        glmOf(at.getBasis().getColumn(capsule.getUpAxis())) * capsule.getHalfHeight();
    const Vec3 ends[2] = {center - along, center + along};
    Vec3 axes[4] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const Vec3 from(cast.ends[0].x, 0, cast.ends[0].z);
    const Vec3 way = Vec3(cast.ends[2].x, 0, cast.ends[2].z) - from;
    const Vec3 to(center.x - from.x, 0, center.z - from.z);
    const float wayLength2 = glm::dot(way, way);
    Vec3 nearest = to;
    if (wayLength2 > 1e-12f) {
        axes[1] = way / std::sqrt(wayLength2);
        axes[2] = Vec3(-axes[1].z, 0, axes[1].x);
        nearest = to - way * std::clamp(glm::dot(to, way) / wayLength2, 0.0f, 1.0f);
    }
    if (glm::dot(nearest, nearest) > 1e-12f) axes[3] = glm::normalize(nearest);
    const float reach = cast.radius + capsule.getRadius();
    float gap = 0;
    for (const Vec3& axis : axes) {
        const auto [lo, hi] = spanOf(cast, axis);
        const float a = glm::dot(ends[0], axis), b = glm::dot(ends[1], axis);
        gap = std::max({gap, lo - std::max(a, b) - reach, std::min(a, b) - hi - reach});
    }
    return gap;
}

// That thousandth and as much again, far above what the float sums on either
// side may be off by: a runner resting on the road stands about 0.003 above it.
constexpr float kSurelyClear = 0.002f;

}  // namespace

int Physics::moveCharacter(CharacterController& cc, const Vec3& displacement) {
    Impl& m = *impl_;
    Body* self = Impl::bodyOf(cc);
    Object& obj = cc.object();
    Object& moverRoot = obj;

    m.syncAll();

    const Vec3 scale = glm::abs(obj.lossyScale());
    const float radius = std::max(cc.radius * std::max(scale.x, scale.z), 1e-3f);
    const float height = std::max(cc.height * scale.y, 2 * radius);
    btCapsuleShape capsule(radius, height - 2 * radius);
    const float skin = std::max(cc.skinWidth, 1e-4f);
    const float walkable = std::cos(glm::radians(cc.slopeLimit));

    const Blocks blocks{self, &moverRoot};

    Vec3 pos = obj.transformPoint(cc.center);  // capsule centre, world
    const btQuaternion upright(0, 0, 0, 1);

    // Casts the capsule from `from` along `delta`; reports the first blocking
    // surface within the move plus the skin. The cast begins a little behind
    // `from`: convex casts miss surfaces they start almost touching.
    auto sweep = [&](const Vec3& from, const Vec3& delta) {
        SweepResult r;
        const float len = glm::length(delta);
        if (len < 1e-7f) return r;
        const Vec3 dir = delta / len;
        const float back = 2 * skin;
        const Vec3 start = from - dir * back;
        const float total = back + len + skin;
        const Vec3 to = start + dir * total;
        struct Callback : btCollisionWorld::ClosestConvexResultCallback {
            Callback(const btVector3& f, const btVector3& t, const Blocks& b, const CapsuleCast& c)
                : ClosestConvexResultCallback(f, t), filter(b), cast(c) {
                m_collisionFilterGroup = kQueryGroup;
                m_collisionFilterMask = kStaticGroup | kMoverGroup;
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!filter(o) || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
                // A box the cast stays well clear of (the ground under a run
                // along it, the road's other pieces) would cost Bullet a
                // distance search to find no hit.
                const btCollisionShape* s = o->getCollisionShape();
                switch (s->getShapeType()) {
                    case BOX_SHAPE_PROXYTYPE:
                        return clearance(cast, *static_cast<const btBoxShape*>(s),
                                         o->getWorldTransform()) <= kSurelyClear;
                    case CAPSULE_SHAPE_PROXYTYPE:
                        return clearance(cast, *static_cast<const btCapsuleShape*>(s),
                                         o->getWorldTransform()) <= kSurelyClear;
                    default:
                        return true;
                }
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res,
                                     bool normalInWorld) override {
                // Surfaces the capsule moves away from never block it.
                btVector3 n = normalInWorld
                                  ? res.m_hitNormalLocal
                                  : res.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        res.m_hitNormalLocal;
                if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;
                return ClosestConvexResultCallback::addSingleResult(res, normalInWorld);
            }
            const Blocks& filter;
            const CapsuleCast& cast;
        };
        const Vec3 along(0, capsule.getHalfHeight(), 0);
        const CapsuleCast cast{{start - along, start + along, to - along, to + along},
                               capsule.getRadius()};
        Callback cb(bt(start), bt(to), blocks, cast);
        btTransform tf(upright, bt(start)), tt(upright, bt(to));
        m.world.convexSweepTest(&capsule, tf, tt, cb, 0);
        if (cb.hasHit()) {
            r.hit = true;
            r.distance = std::max(0.0f, cb.m_closestHitFraction * total - back);
            r.normal = glm::normalize(glmOf(cb.m_hitNormalWorld));
            r.point = glmOf(cb.m_hitPointWorld);
        }
        return r;
    };

    // Pushes the capsule out of solid colliders it overlaps (after landing on a
    // moving obstacle, or when something moved into it).
    auto depenetrate = [&]() {
        btCollisionObject probe;
        probe.setCollisionShape(&capsule);
        for (int iter = 0; iter < 4; ++iter) {
            probe.setWorldTransform(btTransform(upright, bt(pos)));
            struct Callback : btCollisionWorld::ContactResultCallback {
                explicit Callback(const Blocks& b) : filter(b) {
                    m_collisionFilterGroup = kQueryGroup;
                    m_collisionFilterMask = kStaticGroup | kMoverGroup;
                }
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    const auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                    if (!filter(o)) return false;
                    // Only what the capsule itself overlaps can press into it: the
                    // ground it stands on a skin's width below needs no contact search.
                    const btCollisionShape* s = o->getCollisionShape();
                    return !simple(s) || overlap(probeVolume, volumeOf(s, o->getWorldTransform()));
                }
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a,
                                         int, int, const btCollisionObjectWrapper*, int,
                                         int) override {
                    if (cp.getDistance() < -1e-4f) {
                        // The normal points from the other body toward the probe when the
                        // probe is the first object.
                        btVector3 n = cp.m_normalWorldOnB;
                        if (a->getCollisionObject() != probeObj) n = -n;
                        push += n * -cp.getDistance();
                        ++count;
                    }
                    return 0;
                }
                const Blocks& filter;
                Volume probeVolume{};
                const btCollisionObject* probeObj = nullptr;
                btVector3 push{0, 0, 0};
                int count = 0;
            } cb(blocks);
            cb.probeObj = &probe;
            cb.probeVolume = volumeOf(&capsule, probe.getWorldTransform());
            m.world.contactTest(&probe, cb);
            if (cb.count == 0) return;
            pos += glmOf(cb.push / static_cast<btScalar>(cb.count));
        }
    };

    int flags = CharacterController::None;
    auto classify = [&](const Vec3& n) {
        if (n.y >= walkable) return static_cast<int>(CharacterController::Below);
        if (n.y <= -0.7f) return static_cast<int>(CharacterController::Above);
        return static_cast<int>(CharacterController::Sides);
    };

    // One pass of collide-and-slide along `delta`; `climb` lets a low side
    // obstacle be stepped onto.
    auto pass = [&](Vec3 remaining, bool climb) {
        int passFlags = CharacterController::None;
        for (int iter = 0; iter < 4; ++iter) {
            const float len = glm::length(remaining);
            if (len < 1e-6f) break;
            const Vec3 dir = remaining / len;
            SweepResult r = sweep(pos, remaining);
            if (!r.hit || r.distance - skin >= len) {
                pos += remaining;
                break;
            }
            const float travel = std::max(0.0f, r.distance - skin);
            const int kind = classify(r.normal);
            if (climb && kind == CharacterController::Sides && cc.stepOffset > 0) {
                const float foot = pos.y - height * 0.5f;
                if (r.point.y - foot <= cc.stepOffset) {
                    SweepResult up = sweep(pos, Vec3(0, cc.stepOffset, 0));
                    const float rise = up.hit ? std::max(0.0f, up.distance - skin) : cc.stepOffset;
                    const Vec3 raised = pos + Vec3(0, rise, 0);
                    SweepResult side = sweep(raised, remaining);
                    if (!side.hit || side.distance - skin >= len) {
                        const Vec3 across = raised + remaining;
                        SweepResult down = sweep(across, Vec3(0, -rise, 0));
                        if (down.hit && down.normal.y >= walkable) {
                            pos = across - Vec3(0, std::max(0.0f, down.distance - skin), 0);
                            break;
                        }
                    }
                }
            }
            pos += dir * travel;
            passFlags |= kind;
            // Slide: what is left of the move, without the part into the surface.
            Vec3 rest = remaining - dir * travel;
            rest -= r.normal * glm::dot(rest, r.normal);
            remaining = rest;
        }
        return passFlags;
    };

    // As movers commonly do: rise first, then across, then down, so that a small
    // downward press each frame finds the ground within the skin.
    depenetrate();
    const Vec3 vertical(0, displacement.y, 0);
    const Vec3 horizontal(displacement.x, 0, displacement.z);
    if (displacement.y > 0) flags |= pass(vertical, false);
    flags |= pass(horizontal, true);
    if (displacement.y <= 0) flags |= pass(vertical, false);
    depenetrate();

    obj.setPosition(pos - (obj.transformPoint(cc.center) - obj.position()));
    if (self) m.sync(*self);
    return flags;
}

}  // namespace engine
