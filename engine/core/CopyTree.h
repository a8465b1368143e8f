#pragma once
// The state of a copy of a template that only core may touch, for the copy
// pool of engine/scene: marking a fresh copy, reading whether it still
// matches its template, and turning its handles over when it is parked and
// when it is handed out again. Handle order matters: a reused copy takes its
// handles in the order a fresh build would, so it gets the same slots.
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

struct CopyTree {
    // Marks a freshly built tree as a copy of `t`, whole and unchanged.
    static void mark(Object& root, const Template& t);
    // The template of a copy's root; nullptr for any other object.
    static const Template* templateOf(const Object& o) {
        return o.copyRoot_ == &o ? o.copyOf_ : nullptr;
    }
    // Whether the copy still has the make-up its template gave it.
    static bool intact(const Object& root) { return root.copyIntact_; }
    // "NAME(Clone)", into the name's own room.
    static void setCloneName(Object& root, std::string_view templateObjectName);
    // Gives every handle back at once, last taken first (a prototype, a spare).
    static void giveBackHandles(Object& o);
    // Expires every handle in the order freeing the tree releases them.
    static void expireHandles(Object& o);
    // New handles in the order building takes them, and every object's and
    // component's state and registered fields as the prototype has them.
    static void renew(Object& o, const Object& prototype);
    // A parked copy made new is whole again.
    static void setIntact(Object& root) { root.copyIntact_ = true; }
};

}  // namespace engine
