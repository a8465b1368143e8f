/*
 * Serves memory from free lists by size class, guarded by one mutex. Each block starts with a
 * header holding its class, so release finds the right list, or the heap, from the pointer alone.
 * Callers get an address 16 bytes past the block's start, so only pointers from allocate may be
 * released.
 */
#include "engine/physics/BulletMemory.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace engine {

namespace {

class BlockPool {
public:
    void* allocate(size_t size) {
        const int k = classOf(size + kHeader);
        void* block = nullptr;
        if (k < kClasses) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (Free* f = free_[k]) {
                free_[k] = f->next;
                block = f;
            }
        }
        if (!block) block = std::malloc(k < kClasses ? kSmallest << k : size + kHeader);
        if (!block) return nullptr;
        *static_cast<int*>(block) = k;
        return static_cast<char*>(block) + kHeader;
    }
    void release(void* p) {
        if (!p) return;
        void* block = static_cast<char*>(p) - kHeader;
        const int k = *static_cast<int*>(block);
        if (k >= kClasses) {
            std::free(block);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The link overwrites the class in the header, so k is read first and allocate writes it
        // again on reuse.
        free_[k] = new (block) Free{free_[k]};
    }
    static BlockPool& instance() {
        static BlockPool* pool = new BlockPool;  // outlives every static that frees into it
        return *pool;
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr size_t kHeader = 16;  // keeps what follows as aligned as malloc's
    static constexpr size_t kSmallest = 32;
    static constexpr int kClasses = 9;  // 32 bytes to 8 KB
    // The size includes the header: a request for 100 bytes comes in as 116 and gives k = 2 (128
    // bytes); above 8192 the result is kClasses, which means the heap.
    static int classOf(size_t size) {
        int k = 0;
        while (k < kClasses && (kSmallest << k) < size) ++k;
        return k;
    }
    std::mutex mutex_;
    Free* free_[kClasses] = {};
};

}  // namespace

void* bulletMemoryAllocate(size_t size) {
    return BlockPool::instance().allocate(size);
}

void bulletMemoryFree(void* p) {
    BlockPool::instance().release(p);
}

void installBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(&bulletMemoryAllocate, &bulletMemoryFree); });
}

}  // namespace engine
