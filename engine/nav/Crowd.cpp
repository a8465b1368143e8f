#include "engine/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <type_traits>

#include "engine/nav/NavMesh.h"

namespace engine {

static_assert(std::is_same_v<dtPolyRef, std::uint32_t>, "Detour's 32-bit polygon refs");

namespace {
constexpr int kMaxPath = 256;  // the room of the crowd's paths
}  // namespace

void Crowd::CrowdFree::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}

Crowd::Crowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius)
    : mesh_(mesh), crowd_(dtAllocCrowd()), maxAgentRadius_(maxAgentRadius) {
    // The crowd sizes its neighbour grid's cells from the radius it is given,
    // at three of them. Cells twice the widest agent keep each agent within
    // four cells, the room the grid has for each, and a neighbour search
    // finds fewer to sort out than with the crowd's own size. (The radius
    // also sizes its search for an agent that lost the mesh, which a mesh
    // that never changes does not call for.)
    const float gridRadius = maxAgentRadius * 2.0f / 3.0f;
    const bool ready = crowd_ && crowd_->init(maxAgents, gridRadius, mesh.detourMesh());
    assert(ready && "crowd capacity or radius out of range, or out of memory");
    if (!ready) crowd_.reset();
    if (crowd_) {
        // Fewer velocity samples than the crowd starts with (two refinements
        // of six, not five of fifteen): still enough for agents to pass
        // each other, at a fraction of the cost with a crowd of thirty.
        dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 1;
        avoid.adaptiveDepth = 2;
        crowd_->setObstacleAvoidanceParams(0, &avoid);
    }
    goals_.resize(static_cast<std::size_t>(maxAgents > 0 ? maxAgents : 0));
    path_.resize(kMaxPath);
}

Crowd::~Crowd() = default;

namespace {

dtCrowdAgentParams detourParams(const NavAgentParams& params) {
    dtCrowdAgentParams p{};
    p.radius = params.radius;
    p.height = params.height;
    p.maxSpeed = params.speedPerSecond;
    // Without an acceleration of its own it reaches top speed in a quarter of a
    // second: quick, but no snap turns.
    p.maxAcceleration =
        params.acceleration > 0 ? params.acceleration : params.speedPerSecond * 4.0f;
    // Neighbours and walls are looked at as far as three radii and a quarter
    // second of walking: a crowd closing on one point has all of it in reach
    // (each found costs the search, each wall every sample), and the six
    // nearest, which are all the avoidance takes, stand nearer than that.
    p.collisionQueryRange = params.radius * 3.0f + params.speedPerSecond * 0.25f;
    p.pathOptimizationRange = p.collisionQueryRange * 2.0f;
    // The crowd's push apart fades to nothing at the query range, so the
    // shorter range asks for a stronger push to keep bodies as far apart as
    // before (measured on the arena's crowd of 30: none nearer than their
    // radii together).
    p.separationWeight = 4.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

}  // namespace

int Crowd::addAgent(const Vec3& position, const NavAgentParams& params) {
    if (!crowd_ || !(params.radius > 0) || params.radius > maxAgentRadius_) return -1;
    Vec3 onMesh;
    if (!mesh_.nearestPoint(position, onMesh)) return -1;
    const dtCrowdAgentParams p = detourParams(params);
    const int id = crowd_->addAgent(&onMesh.x, &p);
    if (id < 0) return -1;
    goals_[static_cast<std::size_t>(id)] = Goal{onMesh, onMesh, params.stoppingDistance, false};
    avoid(id, false);
    return id;
}

void Crowd::setParams(int agent, const NavAgentParams& params) {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount() ||
        !crowd_->getAgent(agent)->active || !(params.radius > 0) || params.radius > maxAgentRadius_)
        return;
    const dtCrowdAgentParams p = detourParams(params);
    crowd_->updateAgentParameters(agent, &p);
    goals_[static_cast<std::size_t>(agent)].stoppingDistance = params.stoppingDistance;
    if (!goals_[static_cast<std::size_t>(agent)].moving) avoid(agent, false);
}

int Crowd::agentCount() const {
    if (!crowd_) return 0;
    int n = 0;
    for (int i = 0; i < crowd_->getAgentCount(); ++i) n += crowd_->getAgent(i)->active ? 1 : 0;
    return n;
}

void Crowd::removeAgent(int agent) {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount()) return;
    crowd_->removeAgent(agent);
    goals_[static_cast<std::size_t>(agent)].moving = false;
}

bool Crowd::setDestination(int agent, const Vec3& target) {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount() ||
        !crowd_->getAgent(agent)->active)
        return false;
    std::uint64_t ref = 0;
    Vec3 wanted;
    if (!snap(target, ref, wanted)) return false;
    Goal& goal = goals_[static_cast<std::size_t>(agent)];
    // A goal that moved a little (one followed, sent each frame) slides the
    // end of the path along instead of planning it again.
    if (goal.moving && follow(agent, wanted)) {
        goal.target = wanted;
        return true;
    }
    // A goal it already stands at (sent again each frame, say) does not set
    // it off for a frame.
    if (near(agent, wanted, goal.stoppingDistance)) {
        stop(agent);
        goal.target = wanted;
        return true;
    }
    if (!crowd_->requestMoveTarget(agent, static_cast<dtPolyRef>(ref), &wanted.x)) return false;
    avoid(agent, true);
    goal.target = wanted;
    goal.planned = wanted;
    goal.moving = true;
    return true;
}

bool Crowd::snap(const Vec3& target, std::uint64_t& ref, Vec3& onMesh) {
    if (snapped_.ref == 0 || !(snapped_.target == target)) {
        dtPolyRef found = 0;
        float at[3];
        if (dtStatusFailed(crowd_->getNavMeshQuery()->findNearestPoly(
                &target.x, &mesh_.searchHalfExtents.x, crowd_->getFilter(0), &found, at)) ||
            found == 0)
            return false;
        snapped_ = {target, Vec3(at[0], at[1], at[2]), found};
    }
    ref = snapped_.ref;
    onMesh = snapped_.onMesh;
    return true;
}

bool Crowd::follow(int agent, const Vec3& wanted) {
    dtCrowdAgent* a = crowd_->getEditableAgent(agent);
    const Goal& goal = goals_[static_cast<std::size_t>(agent)];
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->partial) return false;
    if (wanted == goal.target) return true;  // where its path ends already
    const auto far = [](const Vec3& p, const Vec3& q, float d) {
        const float dx = p.x - q.x, dz = p.z - q.z;
        return dx * dx + dz * dz > d * d;
    };
    if (far(wanted, goal.target, kFollowStep) || far(wanted, goal.planned, kReplanDistance))
        return false;
    // The corridor's own slide of its end (moveTargetPosition), with the walk
    // over the mesh shared by the paths that end where this one does.
    const float* from = a->corridor.getTarget();
    const dtPolyRef fromPoly = a->corridor.getLastPoly();
    const Vec3 fromPoint(from[0], from[1], from[2]);
    if (slid_.fromPoly != fromPoly || !(slid_.from == fromPoint) || !(slid_.wanted == wanted)) {
        slid_.fromPoly = 0;
        int count = 0;
        float end[3];
        if (dtStatusFailed(crowd_->getNavMeshQuery()->moveAlongSurface(
                fromPoly, from, &wanted.x, crowd_->getFilter(0), end, slid_.visited, &count,
                kSlideVisits)))
            return false;
        slid_.from = fromPoint;
        slid_.wanted = wanted;
        slid_.end = Vec3(end[0], end[1], end[2]);
        slid_.visitedCount = count;
        slid_.fromPoly = fromPoly;
    }
    const int n = a->corridor.getPathCount();
    std::copy_n(a->corridor.getPath(), n, path_.data());
    const int merged =
        dtMergeCorridorEndMoved(path_.data(), n, kMaxPath, slid_.visited, slid_.visitedCount);
    a->corridor.setCorridor(&slid_.end.x, path_.data(), merged);
    const float* end = a->corridor.getTarget();
    // Slid against a wall short of it: the goal is round a corner, plan again.
    if (far(Vec3(end[0], end[1], end[2]), wanted, 0.01f)) return false;
    a->targetRef = a->corridor.getLastPoly();
    dtVcopy(a->targetPos, end);
    return true;
}

bool Crowd::near(int agent, const Vec3& target, float stoppingDistance) const {
    const float* p = crowd_->getAgent(agent)->npos;
    const float dx = p[0] - target.x, dz = p[2] - target.z;
    const float reach = std::max(stoppingDistance, kArrivalDistance);
    return dx * dx + dz * dz <= reach * reach;
}

void Crowd::stop(int agent) {
    crowd_->resetMoveTarget(agent);
    // Where it stands: the crowd would let it coast to a halt past the goal.
    dtCrowdAgent* a = crowd_->getEditableAgent(agent);
    dtVset(a->vel, 0, 0, 0);
    dtVset(a->nvel, 0, 0, 0);
    dtVset(a->dvel, 0, 0, 0);
    goals_[static_cast<std::size_t>(agent)].moving = false;
    avoid(agent, false);
}

void Crowd::avoid(int agent, bool on) {
    const dtCrowdAgent* a = crowd_->getAgent(agent);
    const auto flags =
        static_cast<unsigned char>(on ? a->params.updateFlags | DT_CROWD_OBSTACLE_AVOIDANCE
                                      : a->params.updateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE);
    if (flags == a->params.updateFlags) return;
    dtCrowdAgentParams p = a->params;
    p.updateFlags = flags;
    crowd_->updateAgentParameters(agent, &p);
}

void Crowd::update(float dtSeconds) {
    if (!crowd_ || !(dtSeconds > 0)) return;
    crowd_->update(dtSeconds, nullptr);
    // The crowd itself slows toward the exact point without ever quite
    // reaching it; agents stop at their stopping distance instead, so a group
    // does not jostle over one spot.
    for (int i = 0; i < crowd_->getAgentCount(); ++i) {
        const Goal& goal = goals_[static_cast<std::size_t>(i)];
        if (crowd_->getAgent(i)->active && goal.moving &&
            near(i, goal.target, goal.stoppingDistance))
            stop(i);
    }
}

Vec3 Crowd::position(int agent) const {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount()) return Vec3(0);
    const float* p = crowd_->getAgent(agent)->npos;
    return Vec3(p[0], p[1], p[2]);
}

Vec3 Crowd::velocity(int agent) const {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount()) return Vec3(0);
    const float* v = crowd_->getAgent(agent)->vel;
    return Vec3(v[0], v[1], v[2]);
}

bool Crowd::arrived(int agent) const {
    if (agent < 0 || static_cast<std::size_t>(agent) >= goals_.size()) return false;
    return !goals_[static_cast<std::size_t>(agent)].moving;
}

bool Crowd::onMesh(int agent) const {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount()) return false;
    const dtCrowdAgent* a = crowd_->getAgent(agent);
    return a->active && a->state == DT_CROWDAGENT_STATE_WALKING;
}

float Crowd::remainingDistance(int agent) const {
    if (!crowd_ || agent < 0 || agent >= crowd_->getAgentCount()) return 0;
    const dtCrowdAgent* a = crowd_->getAgent(agent);
    const Goal& goal = goals_[static_cast<std::size_t>(agent)];
    if (!a->active || !goal.moving) return 0;
    float total = 0;
    Vec3 from(a->npos[0], a->npos[1], a->npos[2]);
    for (int i = 0; i < a->ncorners; ++i) {
        const Vec3 corner(a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1],
                          a->cornerVerts[i * 3 + 2]);
        total += glm::length(corner - from);
        from = corner;
    }
    return total + glm::length(goal.target - from);
}

}  // namespace engine
