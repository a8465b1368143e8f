#pragma once
// Collision volumes attached to scene objects. A collider is solid (it blocks
// a character mover) or a trigger (it only reports enter and leave). The
// shapes follow their object's world transform, parents included.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Physics;

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };
    virtual Shape shape() const = 0;

    void onEnable() override;
    void onDisable() override;

    // Physics bookkeeping: the shape's slot in the collision world. It comes
    // first so that the fields below lie next to each shape's own: each step
    // checks those of every collider, and reads them in one go.
    void* physicsBody = nullptr;
    uint64_t syncedStamp = ~0ull;
    Vec3 syncedScale{0};
    bool isMover = false;  // on an object (or child of one) with a mover or rigid body

protected:
    Physics* physics_ = nullptr;

public:
    bool isTrigger = false;
    Vec3 center{0};  // local offset of the shape from the object's origin

protected:
    template <class T>
    static void reflectCollider(TypeBuilder<T>& b) {
        b.template field<bool>("isTrigger", &T::isTrigger);
        b.template field<Vec3>("center", &T::center);
    }
};

class BoxCollider final : public Collider {
public:
    Shape shape() const override { return Shape::Box; }
    Vec3 size{1};  // full extents in local units

    static void reflect(TypeBuilder<BoxCollider>& b);
};

class SphereCollider final : public Collider {
public:
    Shape shape() const override { return Shape::Sphere; }
    float radius = 0.5f;

    static void reflect(TypeBuilder<SphereCollider>& b);
};

class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    Shape shape() const override { return Shape::Capsule; }
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    Axis direction = Axis::Y;

    static void reflect(TypeBuilder<CapsuleCollider>& b);
};

// A round collider's size under its object's scale, as the physics shapes it
// (the navigation bake reads it too): a sphere takes the widest scale; a
// capsule's radius the widest across its axis, its length the scale along it.
float scaledRadius(const SphereCollider& c, const Vec3& scale);
struct ScaledCapsule {
    float radius;
    float length;  // end to end, caps included
};
ScaledCapsule scaledCapsule(const CapsuleCollider& c, const Vec3& scale);

// A kinematic body: its object is moved by code (its components, a parent),
// never by the physics, and its colliders and its children's are movers, so
// they raise trigger events; its solid colliders block character movers.
// There is no rigid-body dynamics yet, so authored content must keep both
// fields as they are: a scene or template with `isKinematic: false` or
// `useGravity: true` is refused at load naming the field.
class Rigidbody final : public Component {
public:
    bool isKinematic = true;  // moved by code alone; must stay true
    bool useGravity = false;  // falls by itself; must stay false

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Rigidbody>& b);
};

// The character mover: an upright capsule that moves by a displacement with
// collide-and-slide against solid colliders, climbing steps up to stepOffset.
class CharacterController final : public CapsuleCollider {
public:
    enum Flags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

    float stepOffset = 0.3f;
    float skinWidth = 0.02f;
    float slopeLimit = 45.0f;  // degrees; steeper ground counts as a side

    void onEnable() override;
    void onDisable() override;

    // Moves by `displacement` (world units) and returns the contact flags.
    int move(const Vec3& displacement);
    bool isGrounded() const { return (flags_ & Below) != 0; }
    int collisionFlags() const { return flags_; }

    static void reflect(TypeBuilder<CharacterController>& b);

private:
    friend class Physics;
    int flags_ = None;
};

}  // namespace engine

LR_ENUM_NAMES(engine::CapsuleCollider::Axis, {"X", 0}, {"Y", 1}, {"Z", 2});
