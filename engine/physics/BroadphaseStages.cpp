#include "engine/physics/BroadphaseStages.h"

#include <btBulletCollisionCommon.h>

namespace engine {

void findPairsKeepingProxiesDynamic(btCollisionWorld& world, btDbvtBroadphase& broadphase) {
    const int stage = broadphase.m_stageCurrent;
    // Proxies of another stage are only there if a pass ran elsewhere; setting
    // their bounds as they are, as the full refresh would, keeps them out of
    // the fixed tree through this pass.
    for (int s = 0; s < btDbvtBroadphase::STAGECOUNT; ++s)
        if (s != stage)
            while (btDbvtProxy* p = broadphase.m_stageRoots[s])
                broadphase.setAabb(p, p->m_aabbMin, p->m_aabbMax, world.getDispatcher());
    world.computeOverlappingPairs();
    // The pass advanced to an empty stage; back in the one every proxy is in,
    // the next pass again finds none to move.
    broadphase.m_stageCurrent = stage;
}

}  // namespace engine
