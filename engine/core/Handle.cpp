/*
 * Gives each target a slot and a generation, and raises the generation on release so that an id
 * held from before does not match the slot's next user.
 */
#include "engine/core/Handle.h"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> s(1);  // slot 0 stays empty
    return s;
}

std::vector<uint32_t>& HandleTable::freeSlots() {
    static std::vector<uint32_t> f;
    return f;
}

HandleId HandleTable::acquire(Handled* target) {
    auto& s = slots();
    auto& f = freeSlots();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
        f.reserve(s.capacity());  // so that release never allocates
        // Growing may move the slots, so the view is pointed at them again.
        view_ = {s.data(), s.size()};
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void HandleTable::release(HandleId id) {
    if (id.slot == 0) return;
    auto& s = slots();
    // A second release of the same id stops here, so the slot is not listed as free twice.
    if (id.slot >= s.size() || s[id.slot].generation != id.generation) return;
    s[id.slot].target = nullptr;
    ++s[id.slot].generation;
    freeSlots().push_back(id.slot);
}

}  // namespace engine
