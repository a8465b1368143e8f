/*
 * Ties an agent component to its world's navigation. Enabling it caches the NavSystem in nav_ and
 * enters the agent in that system's list; disabling undoes both. NavSystem alone assigns crowdId_,
 * when the agent joins the crowd, so an enabled agent can still hold -1, and the queries then
 * answer false or zero. The reflected check bounds the fields.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace engine {

void NavMeshAgent::SetDestination(Vec3 target) {
    // Stored before send, which reads the target from this field; with no crowd yet, hasGoal_
    // makes the later join send it.
    destination = target;
    hasGoal_ = true;
    // Disabled it is in no crowd: the goal waits in `destination`.
    if (nav_) nav_->send(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    return crowdId_ >= 0 && nav_ && nav_->crowd() && nav_->crowd()->onMesh(crowdId_);
}

Vec3 NavMeshAgent::velocity() const {
    if (crowdId_ < 0 || !nav_ || !nav_->crowd()) return Vec3(0);
    return nav_->crowd()->velocity(crowdId_);
}

float NavMeshAgent::remainingDistance() const {
    if (crowdId_ < 0 || !nav_ || !nav_->crowd()) return 0;
    return nav_->crowd()->remainingDistance(crowdId_);
}

void NavMeshAgent::onEnable() {
    // Creates the NavSystem if the world has none, so an agent enabled before the bake is already
    // listed when bake joins the waiting ones.
    nav_ = &navigationOf(world());
    nav_->add(*this);
}

void NavMeshAgent::onDisable() {
    // Without this, enabling again would make join resend the old destination instead of leaving
    // the agent standing.
    hasGoal_ = false;
    if (auto* nav = world().system<NavSystem>()) nav->remove(*this);
    nav_ = nullptr;
}

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& b) {
    b.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("destination", &NavMeshAgent::destination);
    b.check([](NavMeshAgent& a) {
        struct Bound {
            const char* name;
            float value;
            bool positive;  // above 0, or else at least 0
        };
        const Bound bounds[] = {{"speed", a.speed, false},
                                {"angularSpeed", a.angularSpeed, false},
                                {"acceleration", a.acceleration, false},
                                {"stoppingDistance", a.stoppingDistance, false},
                                {"radius", a.radius, true},
                                {"height", a.height, true}};
        // A speed of 0 passes but a radius of 0 throws; NaN and infinity throw for every field in
        // the table.
        for (const Bound& f : bounds)
            if (!std::isfinite(f.value) || (f.positive ? !(f.value > 0) : f.value < 0))
                throw CheckFailure{f.name, std::string("an agent's ") + f.name + " must be " +
                                               (f.positive ? "above 0" : "0 or more")};
        if (a.radius > NavSystem::kMaxAgentRadius)
            throw CheckFailure{"radius",
                               "an agent's radius is at most " +
                                   std::to_string(std::lround(NavSystem::kMaxAgentRadius)) + " m"};
        // Authored (the check of a live agent is a run-time set, which sends it).
        if (!a.awoken() && a.destination != Vec3(0))
            throw CheckFailure{"destination",
                               "an agent's destination is given at run time (SetDestination)"};
    });
}

}  // namespace engine
