#pragma once
// Collision queries and trigger events over the colliders of a world, on
// Bullet's collision module. Each frame's physics step moves the collision
// shapes to their objects' world transforms and raises trigger enter/leave
// events. A trigger event needs a trigger volume overlapping another collider
// where at least one of the two sits on an object carrying a character mover
// or a kinematic body (Rigidbody), or on a child of one; only such pairs are ever tested, so
// pooled objects parked on top of each other cost nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

class Collider;
class CharacterController;

struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;  // the collider's object
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

class Physics final : public System {
public:
    Physics();
    ~Physics() override;

    // The first collider hit along a ray whose object's layer is in `layerMask`
    // (bit n = layer n; a layer's number by name: Assets::layerByName);
    // triggers are skipped unless `hitTriggers`.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit* hit, bool hitTriggers = false);

    // The colliders whose shapes overlap the sphere now, with the exact tests
    // of trigger events (full-size boxes with sharp corners; shapes that touch
    // overlap), whose object's layer is in `layerMask`; triggers only with
    // `hitTriggers`. Fills `out` (cleared first; its room is kept, so a query
    // allocates nothing once it has grown) and returns how many.
    size_t overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                         std::vector<Collider*>& out, bool hitTriggers = false);

    // Whether colliders on layers `a` and `b` (0 to 31) are paired: by default
    // every two layers are. Layers kept apart raise no trigger events with each
    // other (rays, overlap queries and the character mover still meet them):
    // a crowd whose parts nobody listens to for each other costs nothing to
    // pair. Pairs overlapping when two layers are parted leave in the next
    // step; ones joined again pair in the next step where they overlap.
    void setLayersPaired(int a, int b, bool paired);
    bool layersPaired(int a, int b) const;

    // The colliders in the collision world: those enabled on active objects.
    size_t colliderCount() const;
    // One of them, `index` below colliderCount(), in no particular order (for
    // reading level geometry, e.g. the navigation bake).
    const Collider& collider(size_t index) const;

    void physicsStep(World& world) override;
    void objectDestroyed(Object& object) override;

    // Used by colliders and movers.
    void add(Collider& c);
    void remove(Collider& c);
    // A mover or rigid body came or went on `root`: its colliders change group.
    void refreshMovers(Object& root);
    // Collide-and-slide of a mover; returns the contact flags of the move.
    int moveCharacter(CharacterController& cc, const Vec3& displacement);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The physics of the world the component lives in (created with the world).
Physics& physicsOf(World& world);

}  // namespace engine
