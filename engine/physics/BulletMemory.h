#pragma once
// Bullet's memory, and the physics bodies', comes from free lists that keep
// their blocks (classes of 32 bytes to 8 KB; larger blocks go to the heap):
// a collider that leaves the collision world and comes back, such as a
// power-up's zone switched on and off, then costs no trip to the heap once its
// sizes have been seen.
//
// Bullet takes one allocator for the whole process, so the lists are one
// process-wide pool, thread-safe, installed once and never taken back: any
// number of physics worlds, one after another or at the same time, share it,
// and a block freed after its world is gone still goes back where it came
// from.
#include <cstddef>

namespace engine {

// Makes the pool Bullet's allocator; later calls do nothing. Physics calls it
// when made, before it creates any Bullet object. Code that uses Bullet
// directly calls it first: a block Bullet took from the heap before it would
// be handed to the pool when freed.
void installBulletMemory();

// Blocks from the same pool, for objects that live beside Bullet's.
void* bulletMemoryAllocate(size_t size);
void bulletMemoryFree(void* p);

}  // namespace engine
