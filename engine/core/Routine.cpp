#include "engine/core/Routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/World.h"

namespace engine {

namespace {
// Coroutine frames by size class (64-byte steps); freed frames are kept for reuse.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;

struct FramePool {
    std::vector<void*> free[kClasses];
    std::size_t made[kClasses] = {};  // frames of each class in existence
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) std::free(p);
    }
};
FramePool& pool() {
    static FramePool p;
    return p;
}
std::size_t classOf(std::size_t size) {
    return (size + kStep - 1) / kStep;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c < kClasses) {
        auto& list = pool().free[c];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        // Room to take every frame of the class back, so freeing one never allocates.
        list.reserve(++pool().made[c]);
        if (void* p = std::malloc(c * kStep)) return p;
        --pool().made[c];
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (c < kClasses) {
        pool().free[c].push_back(p);
        return;
    }
    std::free(p);
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    RoutineSlot* slot = h.promise().slot;
    slot->world->waitNextFrame(*slot);
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const {
    RoutineSlot* slot = h.promise().slot;
    slot->world->waitSeconds(*slot, seconds);
}

}  // namespace engine
