// The benchmark runner's main, and a count of heap allocations for any
// benchmark to read: the C allocator's entry points are taken over in this
// executable (so the libraries' allocations count too, Bullet's among them),
// and the global operator new goes through them.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "bench/Goals.h"
#include "game/GameTypes.h"

namespace bench {
namespace {
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gNewAllocations{0};

void* allocate(std::size_t size) {
    gNewAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    gNewAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Heap allocations (malloc and its kin, operator new) since the program started.
std::uint64_t heapAllocations() {
    return gAllocations.load(std::memory_order_relaxed);
}
// Those made through operator new alone: C++ code's (ours, the C++
// libraries'), not a C library's such as the GL driver's.
std::uint64_t newAllocations() {
    return gNewAllocations.load(std::memory_order_relaxed);
}
void countAllocation() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace bench

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    bench::countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    bench::countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    bench::countAllocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    bench::countAllocation();
    void* p = __libc_memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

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

// The types, and with them the services every world is made with, are
// registered before any benchmark builds its world; the goals are printed last.
int main(int argc, char** argv) {
    game::registerGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printGoals();
    return 0;
}
