/*
 * Marks a tree built from a template, releases its handles and later resets it for reuse. Handles
 * are released and renewed in set orders, since the table reuses the slot released last first. A
 * renewed tree keeps its objects and components and takes their state from the prototype; its
 * intact mark is set separately.
 */
#include "engine/core/CopyTree.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

void CopyTree::mark(Object& root, const Template& t) {
    auto markPart = [&root](auto& self, Object& o) -> void {
        o.copyRoot_ = &root;
        for (auto& c : o.children_) self(self, *c);
    };
    markPart(markPart, root);
    root.copyOf_ = &t;
    root.copyIntact_ = true;
}

void CopyTree::setCloneName(Object& root, std::string_view templateObjectName) {
    root.name_.assign(templateObjectName).append("(Clone)");
}

// If an object, its two components and a bare child hold slots 5 to 8, they go back as 8, 7, 6, 5,
// so the next build takes 5 first.
void CopyTree::giveBackHandles(Object& o) {
    for (size_t i = o.children_.size(); i-- > 0;) giveBackHandles(*o.children_[i]);
    for (size_t i = o.components_.size(); i-- > 0;) o.components_[i]->expireHandle();
    o.expireHandle();
}

// In the order freeing the tree releases them: children, components, the object.
void CopyTree::expireHandles(Object& o) {
    for (auto& c : o.children_) expireHandles(*c);
    for (auto& c : o.components_) c->expireHandle();
    o.expireHandle();
}

// In the order building the tree takes them: the object, its components, children.
void CopyTree::renew(Object& o, const Object& prototype) {
    const Object& p = prototype;
    o.renewHandle();
    o.name_ = p.name_;
    o.tag_ = p.tag_;
    o.layer_ = p.layer_;
    o.activeSelf_ = p.activeSelf_;
    o.activeInHierarchy_ = p.activeInHierarchy_;
    o.survives_ = p.survives_;
    o.destroying_ = false;
    o.finished_ = false;
    o.registered_ = false;
    o.transformWatched_ = p.transformWatched_;
    o.transformMoved_ = false;
    o.localPos_ = p.localPos_;
    o.localRot_ = p.localRot_;
    o.localScale_ = p.localScale_;
    o.worldDirty_ = true;
    // Raised, not reset, so that a stamp remembered from the earlier use does not match.
    ++o.transformStamp_;
    // Parts are paired by index with no check on counts, so both trees must have the same shape.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        Component& from = *p.components_[i];
        c.renewHandle();
        c.enabled_ = from.enabled_;
        c.awoken_ = c.started_ = c.live_ = c.registered_ = c.destroying_ = c.finished_ = false;
        const TypeInfo& type = c.type();
        // A field whose copy function is empty would throw here.
        for (const FieldInfo& f : type.fields) f.copy(type.self(c), type.self(from));
    }
    for (size_t i = 0; i < o.children_.size(); ++i) renew(*o.children_[i], *p.children_[i]);
}

}  // namespace engine
