#pragma once
// A walker on the world's navigation mesh. While enabled it is one agent of
// the world's crowd: it joins at the point of the mesh nearest its object (as
// soon as the surface has baked), and every frame after update() the crowd
// steers it toward its destination around the walls and the other agents,
// and it moves its object there (and turns it toward where it walks when
// `updateRotation`). Disabling it leaves the crowd and stops it where it
// stands; enabling it again joins it there, standing, until the next
// destination. Destroying it frees its place in the crowd.
//
// An agent that cannot join (no mesh near it, the crowd full, too wide for
// the crowd) stands idle with one log line, and tries again each frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class NavSystem;

class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;           // top speed, metres a second
    float angularSpeed = 120.0f;  // turn rate, degrees a second
    float acceleration = 8.0f;    // metres a second squared
    float stoppingDistance = 0;   // it stops this near its destination, metres
    float radius = 0.5f;          // kept from walls and other agents, metres
    float height = 2.0f;
    bool updateRotation = true;
    // Where it was last sent (the point of the mesh nearest it is walked to).
    // Set by SetDestination; writing the field sends it there at the next step.
    Vec3 destination{0};

    // Sends it toward the point of the mesh nearest `target` (a target with no
    // mesh near it leaves it on its old way); kept until it joins, if it has not.
    void SetDestination(Vec3 target);
    // In the crowd and standing on a polygon of the mesh.
    bool isOnNavMesh() const;
    // Its velocity in the crowd, metres a second (zero while not in it).
    Vec3 velocity() const;
    // Along its path to the destination, metres; 0 once there or without one.
    float remainingDistance() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<NavMeshAgent>& b);

private:
    friend class NavSystem;
    int crowdId_ = -1;      // its agent in the crowd, -1 while not in it
    bool hasGoal_ = false;  // sent somewhere since it last joined
    Vec3 sent_{0};          // the destination the crowd was last given
    bool idleLogged_ = false;
    // The world's navigation while enabled: looked up once, not per call
    // (each enemy sends its goal every frame).
    NavSystem* nav_ = nullptr;
};

}  // namespace engine
