/*
 * Keeps the object tree and its lazily computed world transforms. Local setters mark a subtree
 * dirty, and the next world read rebuilds the pose from the parent's, cleaning the ancestors on
 * the way. Changes of tag, active state and components are made first and then reported to the
 * world, for registered objects only. Structural changes also mark an instantiated copy as no
 * longer matching its template.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

void Object::setTag(std::string tag) {
    if (!registered_ || tag == tag_) {
        tag_ = std::move(tag);
        return;
    }
    const std::string before = std::move(tag_);
    tag_ = std::move(tag);
    world_->retag(*this, before);
}

// The explicit clears fix the order: children go first, then this object's components. Left to
// member destruction, components_ would go first, being declared last.
Object::~Object() {
    // Children and components go with their parent; no callbacks run here
    // (the world has already run them for live objects).
    children_.clear();
    components_.clear();
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool before = activeInHierarchy_;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    // Under an inactive parent activeSelf_ changes but the combined flag does not, so nothing is
    // reported.
    if (registered_ && before != activeInHierarchy_)
        world_->activationChanged(*this, activeInHierarchy_);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

// For "a/b" the head is "a" and the rest goes to that child. If it has no "b", the search goes on
// to the next sibling also named "a".
Object* Object::findChild(std::string_view name) const {
    const auto slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (const auto& c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string_view::npos) return c.get();
        if (Object* deeper = c->findChild(name.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

Object& Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

bool Object::isDescendantOf(const Object& other) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

std::unique_ptr<Object> Object::takeChild(Object& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& p) { return p.get() == &child; });
    assert(it != children_.end());
    // Ownership moves out before the erase, which would otherwise destroy the child.
    std::unique_ptr<Object> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Object::leaveCopy(const Object* root) {
    // Stops at an object that belongs to another copy or to none, leaving everything below it as
    // it was.
    if (copyRoot_ != root) return;
    copyRoot_ = nullptr;
    for (auto& c : children_) c->leaveCopy(root);
}

void Object::setParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // Parenting to itself or to a descendant would make a cycle, and the walks up parent_ would
    // never end.
    assert(parent != this && (!parent || !parent->isDescendantOf(*this)));
    // A copy's root may move; a part moved out of it or into it spoils it.
    if (copyRoot_ && copyRoot_ != this) {
        spoilCopy();
        leaveCopy(copyRoot_);
    }
    if (parent) parent->spoilCopy();
    // The world pose must be read while the old parent is still linked; afterwards it would be
    // computed from the new one.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = activeInHierarchy_;

    std::unique_ptr<Object> self = parent_ ? parent_->takeChild(*this) : world_->detachRoot(*this);
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        world_->attachRoot(std::move(self));

    if (keepWorldPose) {
        const Quat parentRot = parent ? parent->rotation() : Quat(1, 0, 0, 0);
        const Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1);
        // Solves world = parent * local for the local part. Scale is divided per axis: world scale
        // 2 under a parent scale of 4 gives local 0.5.
        localRot_ = glm::inverse(parentRot) * worldRot;
        localScale_ = worldScale / parentScale;
        localPos_ = parent ? parent->inverseTransformPoint(worldPos) : worldPos;
    }
    markTransformDirty();
    refreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    if (registered_ && wasActive != activeInHierarchy_)
        world_->activationChanged(*this, activeInHierarchy_);
}

void Object::setLocalPosition(const Vec3& p) {
    localPos_ = p;
    markTransformDirty();
}
void Object::setLocalRotation(const Quat& q) {
    localRot_ = q;
    markTransformDirty();
}
void Object::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markTransformDirty();
}

void Object::markTransformDirty() {
    ++transformStamp_;
    const bool wasDirty = worldDirty_;
    worldDirty_ = true;
    // transformMoved_ keeps the object from entering the list twice, however often it moves before
    // the list is taken.
    if (transformWatched_ && !transformMoved_ && registered_) {
        transformMoved_ = true;
        world_->movedObjects_.push_back(this);
    }
    // Reading a world pose cleans the object's ancestors too, so below a dirty
    // object every object is dirty, and was marked (reported, restamped) since
    // its pose was last read: a skeleton posed bone by bone marks each once.
    if (wasDirty) return;
    for (auto& c : children_) c->markTransformDirty();
}

void Object::updateWorldCache() const {
    if (!worldDirty_) return;
    // Scale applies first, then rotation, then translation. The rotation is also kept as a
    // quaternion product, so it never has to be extracted from a scaled matrix.
    Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) *
                 glm::scale(Mat4(1), localScale_);
    if (parent_) {
        localToWorld_ = parent_->localToWorld() * local;
        worldRot_ = parent_->rotation() * localRot_;
    } else {
        localToWorld_ = local;
        worldRot_ = localRot_;
    }
    worldDirty_ = false;
}

const Mat4& Object::localToWorld() const {
    updateWorldCache();
    return localToWorld_;
}

Vec3 Object::position() const {
    updateWorldCache();
    // The matrix is column-major, so column 3 holds the translation.
    return Vec3(localToWorld_[3]);
}

void Object::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Object::rotation() const {
    updateWorldCache();
    return worldRot_;
}

void Object::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Multiplies scales per axis up the parent chain, ignoring rotations between them, so it is only
// approximate when a rotated child sits under an unevenly scaled parent. Nothing is cached.
Vec3 Object::lossyScale() const {
    const Vec3 s = localScale_;
    return parent_ ? parent_->lossyScale() * s : s;
}

Vec3 Object::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Object::inverseTransformPoint(const Vec3& world) const {
    // Needs an invertible matrix, so no axis may have zero scale anywhere up the chain.
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1));
}

void Object::rotateSelf(const Vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    setLocalRotation(localRot_ * quatFromEuler(eulerDegrees));
}

void Object::attachComponent(std::unique_ptr<Component> c, std::type_index type) {
    c->object_ = this;
    spoilCopy();
    if (!c->type_) c->type_ = &TypeRegistry::global().ensure(type);
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Registration comes last, when the component already has its object, its type and its place
    // in the list.
    if (registered_) world_->registerComponent(ref);
}

void Object::adoptChild(std::unique_ptr<Object> child) {
    // Only a parentless, staged child fits here: this path neither detaches it from an owner nor
    // tells the world.
    assert(!child->parent_ && !child->registered_);
    spoilCopy();
    child->parent_ = this;
    child->markTransformDirty();
    child->refreshActiveInHierarchy(activeInHierarchy_);
    children_.push_back(std::move(child));
}

Component& Object::addComponent(const TypeInfo& type) {
    assert(type.create);
    auto c = type.create();
    // Set before attaching, so attachComponent keeps this type instead of looking one up by
    // type_index.
    c->type_ = &type;
    c->hooks_ = type.hooks;
    Component& ref = *c;
    attachComponent(std::move(c), type.type);
    return ref;
}

Component* Object::getComponent(const TypeInfo& type) const {
    // Compares TypeInfo addresses, so only the exact type matches; the template overload also
    // finds derived types.
    for (const auto& c : components_)
        if (c->type_ == &type && !c->destroying_) return c.get();
    return nullptr;
}

}  // namespace engine
