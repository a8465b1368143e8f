#pragma once
// The navigation of a world: the one mesh its NavMeshSurface baked, the crowd
// of its NavMeshAgents on that mesh, and the step that moves them. The step
// runs after update() and the routines (the world's animation step, before
// lateUpdate), so destinations set in update are walked toward that frame
// and cameras following in lateUpdate see where the agents went.
//
// The mesh and the crowd live as long as their surface: destroying it (a
// scene unload) frees both, and its agents stand idle until another surface
// bakes. After warm-up a step allocates nothing.
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/nav/Crowd.h"

namespace engine {

class NavMesh;
class NavMeshAgent;
class NavMeshSurface;

class NavSystem final : public System {
public:
    // Agents the crowd holds at once; more stand idle until one leaves.
    static constexpr int kCrowdCapacity = 64;
    // The widest agent the crowd takes, metres.
    static constexpr float kMaxAgentRadius = 2.0f;

    NavSystem();
    ~NavSystem() override;

    // Called by the components.
    void bake(NavMeshSurface& surface);
    void surfaceDestroyed(NavMeshSurface& surface);
    void add(NavMeshAgent& agent);
    void remove(NavMeshAgent& agent);
    void send(NavMeshAgent& agent);  // its destination changed

    // The baked mesh and its crowd, or null before a bake (or after a failed one).
    const NavMesh* mesh() const { return mesh_.get(); }
    const Crowd* crowd() const { return crowd_.get(); }
    bool bakedBy(const NavMeshSurface& surface) const;

    void animationStep(World& world) override;

private:
    struct Entry {
        Ref<NavMeshAgent> agent;
        NavAgentParams params;  // as the crowd has them
    };
    bool join(Entry& e);
    void walk(Entry& e, float dtSeconds);

    Ref<NavMeshSurface> surface_;  // the one that baked (or tried to)
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
    // Emptied in place while a step walks the list, compacted after it.
    std::vector<Entry> agents_;
};

// The navigation of the component's world (made on first use).
NavSystem& navigationOf(World& world);

}  // namespace engine
