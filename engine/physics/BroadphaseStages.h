#pragma once
// The one place physics relies on how Bullet's dynamic-tree broadphase works
// inside rather than on its calls alone.
//
// btDbvtBroadphase keeps two trees. Each pass advances its current "stage"
// and moves the proxies whose bounds were not set since the pass before from
// its dynamic tree to its fixed one. The collision world's default refresh of
// every body's bounds before each pass sets them all, so nothing ever moves.
// Physics sets only the bounds that changed (hundreds of parked copies rest)
// and keeps that outcome by putting the stage back after the pass: the trees,
// and so the order in which pairs are found and queries meet the colliders,
// stay exactly as under the full refresh.
//
// What this relies on (stages, new and updated proxies joining the current
// stage, a pass moving only the stage it advances to) is checked against the
// full refresh on Bullet itself in tests/engine/physics/BroadphaseStagesTest.cpp,
// so a Bullet upgrade that changes it fails there.
class btCollisionWorld;
class btDbvtBroadphase;

namespace engine {

// `world`'s broadphase pass (its pair cache brought up to date), every proxy
// kept in the dynamic tree. `broadphase` is `world`'s.
void findPairsKeepingProxiesDynamic(btCollisionWorld& world, btDbvtBroadphase& broadphase);

}  // namespace engine
