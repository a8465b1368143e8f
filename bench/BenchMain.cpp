// The benchmark runner's main, and a count of heap allocations for any
// benchmark to read: the global operator new is replaced in this executable.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

namespace bench {
namespace {
std::atomic<std::uint64_t> gAllocations{0};

void* allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Heap allocations made through operator new since the program started.
std::uint64_t heapAllocations() {
    return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t size) {
    return bench::allocate(size);
}
void* operator new[](std::size_t size) {
    return bench::allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return bench::allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return bench::allocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
