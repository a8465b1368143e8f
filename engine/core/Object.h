#pragma once
// A scene object: name, tag, layer, active flag, a transform, components and
// children. Parents own their children; the world owns the roots. Game code
// holds other objects only through Ref<Object>.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class World;
struct Template;

class Object final : public Handled {
public:
    Object(World& world, std::string name);
    ~Object() override;

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs awake/onEnable or onDisable of the affected components;
    // deactivation also stops their routines.
    void setActive(bool active);

    // Kept alive when another scene is loaded (only meaningful on a root object;
    // a child survives with its root).
    void setSurvivesSceneLoad(bool on) { survives_ = on; }
    bool survivesSceneLoad() const { return survives_; }
    bool destroying() const { return destroying_; }

    // ---- hierarchy
    Object* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    // Room for `n` children, taken now, so children added up to then (effects
    // parented to a runner) allocate nothing.
    void reserveChildren(size_t n) { children_.reserve(n); }
    Object& child(size_t i) const { return *children_[i]; }
    Object* findChild(std::string_view name) const;  // direct children; "a/b" walks down
    Object& root();
    bool isDescendantOf(const Object& other) const;
    // Attaches under `parent` (nullptr: a root). With keepWorldPose the world
    // position, rotation and scale stay as they were; otherwise the local ones do.
    void setParent(Object* parent, bool keepWorldPose = true);
    // Takes a staged child (scene building), keeping its local pose.
    void adoptChild(std::unique_ptr<Object> child);

    // ---- transform
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }
    const Mat4& localToWorld() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Rotates about the object's own axes by Euler angles in degrees.
    void rotateSelf(const Vec3& eulerDegrees);
    // Counts every change of this object's world transform (own or a parent's).
    uint64_t transformStamp() const { return transformStamp_; }
    // A watched object whose world transform changes joins its world's list of
    // moved objects (once, until the list is taken): systems that mirror
    // transforms look only at those.
    void watchTransform() { transformWatched_ = true; }

    // ---- components
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->hooks_ = hooksOf<T>();
        T& ref = *c;
        attachComponent(std::move(c), typeid(T));
        return ref;
    }
    Component& addComponent(const TypeInfo& type);
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        for (const auto& ch : children_) ch->getComponentsInChildren(out, includeInactive);
    }
    Component* getComponent(const TypeInfo& type) const;
    size_t componentCount() const { return components_.size(); }
    Component& component(size_t i) const { return *components_[i]; }

private:
    friend class World;
    friend class Component;
    friend struct CopyTree;
    void attachComponent(std::unique_ptr<Component> c, std::type_index type);
    void markTransformDirty();
    void updateWorldCache() const;
    void refreshActiveInHierarchy(bool parentActive);
    std::unique_ptr<Object> takeChild(Object& child);
    // A copy that gains or loses an object or component no longer matches
    // its template, so it is not kept for reuse.
    void spoilCopy() {
        if (copyRoot_) copyRoot_->copyIntact_ = false;
    }
    void leaveCopy(const Object* root);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survives_ = false;
    bool destroying_ = false;
    bool finished_ = false;    // its destruction callbacks have run
    bool registered_ = false;  // part of the live world (not a staged copy)
    bool transformWatched_ = false;
    bool transformMoved_ = false;  // in the world's list of moved objects

    Object* parent_ = nullptr;
    // Set on every object of a copy made by World::instantiate: its root, and
    // on the root the template and whether the copy still matches it (see
    // CopyTree).
    Object* copyRoot_ = nullptr;
    const Template* copyOf_ = nullptr;
    bool copyIntact_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable bool worldDirty_ = true;
    mutable Mat4 localToWorld_{1};
    mutable Quat worldRot_{1, 0, 0, 0};
    uint64_t transformStamp_ = 0;
    uint64_t joined_ = 0;  // when it joined the live world: its place in the creation order
};

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return object_->getComponentInChildren<T>(includeInactive);
}

}  // namespace engine
