#pragma once
// Many agents walking one NavMesh at once: each follows its own path to its
// destination and steers around the others (Detour's crowd). The crowd keeps
// a pointer to the mesh, which must outlive it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

class dtCrowd;

namespace engine {

class NavMesh;

struct NavAgentParams {
    float radius = 0.4f;  // at most the mesh's agent radius
    float height = 1.8f;
    float speedPerSecond = 3.5f;    // top speed, metres a second
    float stoppingDistance = 0.2f;  // the agent stops this near its destination
    // Metres a second squared; 0: top speed in a quarter of a second.
    float acceleration = 0.0f;
};

class Crowd {
public:
    // How near its destination an agent with no stopping distance stops, metres.
    static constexpr float kArrivalDistance = 0.05f;
    // A goal moved less than this since it was last sent follows along the
    // agent's path; one moved farther, or drifted kReplanDistance from where
    // the path was planned to, gets a new path.
    static constexpr float kFollowStep = 0.25f;
    static constexpr float kReplanDistance = 2.0f;

    // `maxAgents` is the crowd's fixed capacity; `maxAgentRadius` bounds the
    // radius of every agent added.
    Crowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // The agent's id, or -1 when the crowd is full, `position` is off the
    // mesh or the radius is larger than the crowd's bound.
    int addAgent(const Vec3& position, const NavAgentParams& params);
    void removeAgent(int agent);
    // New size, speed, acceleration or stopping distance for an agent in the crowd.
    void setParams(int agent, const NavAgentParams& params);
    int capacity() const { return static_cast<int>(goals_.size()); }
    int agentCount() const;  // agents in the crowd now
    // Starts the agent towards the point on the mesh nearest `target` (one
    // already within its stopping distance of it stops); false (and the agent
    // keeps its old goal) when there is no mesh near it.
    bool setDestination(int agent, const Vec3& target);
    // Moves every agent one step of `dtSeconds`; an agent within its stopping
    // distance (at least kArrivalDistance) of its destination stops there.
    void update(float dtSeconds);

    Vec3 position(int agent) const;
    Vec3 velocity(int agent) const;
    // True once the agent stopped at its destination (or never had one).
    bool arrived(int agent) const;
    // On a polygon of the mesh (false for no agent, or one that lost the mesh).
    bool onMesh(int agent) const;
    // How far the agent still walks along its path: along the corners steered
    // for, then straight on to the goal; 0 once arrived (or without a goal).
    float remainingDistance(int agent) const;

private:
    // Moves a walking agent's goal to `wanted` along its path's end, if it
    // moved little; false when the path must be planned again.
    bool follow(int agent, const Vec3& wanted);
    bool near(int agent, const Vec3& target, float stoppingDistance) const;
    void stop(int agent);
    // A standing agent samples no velocities to avoid the others with: it
    // wants none, and the walkers steer round it.
    void avoid(int agent, bool on);

    struct Goal {
        Vec3 target{0};
        Vec3 planned{0};  // the goal its path was last planned to
        float stoppingDistance = 0;
        bool moving = false;
    };
    struct CrowdFree {
        void operator()(dtCrowd* c) const;
    };
    // The point on the mesh nearest `target`; false when none is near. A
    // crowd chasing one target asks for the same point many times a step.
    bool snap(const Vec3& target, std::uint64_t& ref, Vec3& onMesh);

    const NavMesh& mesh_;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    struct Snapped {
        Vec3 target{0};
        Vec3 onMesh{0};
        std::uint64_t ref = 0;  // 0: none kept
    } snapped_;
    // The last slide of a path's end (see follow): from the polygon and
    // point a path ended at to the goal sent. A crowd chasing one target
    // slides every path's end alike, so it is worked out once a step.
    static constexpr int kSlideVisits = 16;  // as many as the crowd's own slide keeps
    struct Slid {
        std::uint32_t fromPoly = 0;  // 0: none kept
        Vec3 from{0}, wanted{0}, end{0};
        std::uint32_t visited[kSlideVisits]{};
        int visitedCount = 0;
    } slid_;
    std::vector<std::uint32_t> path_;  // room for a path being merged
    std::vector<Goal> goals_;          // by agent id
    float maxAgentRadius_ = 0;
};

}  // namespace engine
