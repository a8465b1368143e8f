#pragma once
// Weak handles. Every scene object and component registers in one process-wide
// table of slots; a handle is (slot, generation) and reads empty once its target
// has been destroyed, so no reference across objects can dangle.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Handled;

struct HandleId {
    uint32_t slot = 0;  // 0 is the empty handle
    uint32_t generation = 0;
    bool operator==(const HandleId&) const = default;
};

class HandleTable {
public:
    static HandleId acquire(Handled* target);
    static void release(HandleId id);
    static Handled* resolve(HandleId id) {
        if (id.slot == 0 || id.slot >= view_.size) return nullptr;
        const Slot& s = view_.slots[id.slot];
        return s.generation == id.generation ? s.target : nullptr;
    }

private:
    struct Slot {
        uint32_t generation = 1;
        Handled* target = nullptr;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeSlots();
    // The slots as resolve reads them, inline (every Ref's read goes through
    // it): set again whenever the table grows. Empty until then, which
    // static initialisation alone makes so.
    struct View {
        const Slot* slots;
        size_t size;
    };
    static inline View view_{nullptr, 0};
};

// Base of everything a handle can point at (scene objects and components).
class Handled {
public:
    Handled() : handle_(HandleTable::acquire(this)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { HandleTable::release(handle_); }
    HandleId handle() const { return handle_; }

protected:
    // Makes every handle to this read empty from now on (destruction has begun).
    void expireHandle() {
        HandleTable::release(handle_);
        handle_ = {};
    }

private:
    friend struct CopyTree;  // a copy of a template kept for reuse comes back under a new handle
    void renewHandle() {
        HandleTable::release(handle_);
        handle_ = HandleTable::acquire(this);
    }
    HandleId handle_;
};

// A weak reference to an object or component of type T. Copyable, comparable,
// and empty once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Handled*>(target)->handle() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        Handled* h = HandleTable::resolve(id_);
        return h ? static_cast<T*>(h) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { id_ = {}; }
    HandleId id() const { return id_; }

private:
    HandleId id_;
};

}  // namespace engine
