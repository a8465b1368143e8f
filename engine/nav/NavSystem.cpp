#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// ---- level geometry: the colliders' surfaces as triangles, cut to a box

struct Soup {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 lo{0}, hi{0};  // the box kept

    // Adds a convex polygon, cut to the box, as a fan of triangles facing
    // `outward`: Recast takes a triangle whose normal points up for floor.
    void polygon(std::vector<Vec3>& points, std::vector<Vec3>& scratch, const Vec3& outward) {
        for (int axis = 0; axis < 3 && points.size() >= 3; ++axis)
            for (const float side : {-1.0f, 1.0f}) {
                const float bound = side < 0 ? lo[axis] : hi[axis];
                // Inside: side * (p - bound) <= 0.
                scratch.clear();
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const Vec3& a = points[i];
                    const Vec3& b = points[(i + 1) % points.size()];
                    const float da = side * (a[axis] - bound), db = side * (b[axis] - bound);
                    if (da <= 0) scratch.push_back(a);
                    if ((da < 0 && db > 0) || (da > 0 && db < 0))
                        scratch.push_back(a + (b - a) * (da / (da - db)));
                }
                points.swap(scratch);
            }
        if (points.size() < 3) return;
        Vec3 normal(0);
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            normal += glm::cross(points[i] - points[0], points[i + 1] - points[0]);
        const bool flip = glm::dot(normal, outward) < 0;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), points.begin(), points.end());
        for (std::uint32_t i = 1; i + 1 < points.size(); ++i)
            if (flip)
                indices.insert(indices.end(), {base, base + i + 1, base + i});
            else
                indices.insert(indices.end(), {base, base + i, base + i + 1});
    }
};

// The triangles of the level's colliders, with their scratch.
struct Level {
    Soup soup;
    std::vector<Vec3> points, scratch;
    // Recast sees surfaces and fills no volume: floors inside a solid, closer
    // than an agent is tall, make the space inside it (and the floor under
    // it) too low to stand in.
    float shelfStep = 1.0f;

    void polygon(const Vec3& outward) { soup.polygon(points, scratch, outward); }
    // A facet of a round shape around `centre`.
    void facet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& centre) {
        points.assign({a, b, c});
        polygon((a + b + c) / 3.0f - centre);
    }
};

void addBox(const BoxCollider& box, Level& level) {
    const Object& o = box.object();
    std::array<Vec3, 8> c;
    for (std::size_t i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        c[i] = o.transformPoint(box.center + corner * box.size);
    }
    // Each face by its corner numbers (bit 0 x, bit 1 y, bit 2 z); the faces
    // of axis k are kFaces[2k] (its low side) and kFaces[2k + 1].
    static constexpr std::size_t kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const Vec3 middle = o.transformPoint(box.center);
    for (const auto& f : kFaces) {
        level.points.assign({c[f[0]], c[f[1]], c[f[2]], c[f[3]]});
        level.polygon((c[f[0]] + c[f[2]]) * 0.5f - middle);
    }
    // Shelves, when one of its axes stands upright (turned about the vertical
    // alone): its low face on that axis, lifted.
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const Vec3 edge = c[std::size_t{1} << axis] - c[0];
        const float length = glm::length(edge);
        if (!(length > 0) || std::abs(edge.y) < length * 0.999f) continue;
        const float bottom = std::min(c[0].y, c[0].y + edge.y);
        const float top = std::max(c[0].y, c[0].y + edge.y);
        for (float y = bottom + level.shelfStep; y < top - level.shelfStep * 0.25f;
             y += level.shelfStep) {
            level.points.clear();
            for (const std::size_t k : kFaces[2 * axis])
                level.points.push_back({c[k].x, y, c[k].z});
            level.polygon(Vec3(0, 1, 0));
        }
        break;
    }
}

// A ball of `radius` stretched by `half` either way along its turned y axis:
// a sphere (half 0) or a capsule. Faceted, with the facets outside the true
// surface so that the volume is not shrunk.
void addRound(const Vec3& centre, const Quat& turn, float radius, float half, Level& level) {
    constexpr int kSegments = 12, kRings = 6;  // rings from pole to pole
    constexpr float kPi = 3.14159265f;
    const float r = radius / std::cos(kPi / kSegments) / std::cos(kPi / (2 * kRings));
    auto point = [&](int ring, int seg, float offset) {
        const float polar = kPi * static_cast<float>(ring) / kRings;
        const float around = 2 * kPi * static_cast<float>(seg) / kSegments;
        return centre + turn * Vec3(std::sin(polar) * std::cos(around) * r,
                                    std::cos(polar) * r + offset,
                                    std::sin(polar) * std::sin(around) * r);
    };
    // The upper half ball, the band between (a capsule's), the lower half ball.
    for (int ring = 0; ring < kRings; ++ring) {
        const float offset = ring < kRings / 2 ? half : -half;
        for (int seg = 0; seg < kSegments; ++seg) {
            const Vec3 a = point(ring, seg, offset), b = point(ring, seg + 1, offset);
            const Vec3 c = point(ring + 1, seg + 1, offset), d = point(ring + 1, seg, offset);
            level.facet(a, b, c, centre);
            level.facet(a, c, d, centre);
        }
    }
    if (half > 0)
        for (int seg = 0; seg < kSegments; ++seg) {
            const Vec3 a = point(kRings / 2, seg, half), b = point(kRings / 2, seg + 1, half);
            const Vec3 c = point(kRings / 2, seg + 1, -half), d = point(kRings / 2, seg, -half);
            level.facet(a, b, c, centre);
            level.facet(a, c, d, centre);
        }
    // Shelves, when it stands upright: slices of it, a little wider than it.
    if (std::abs((turn * Vec3(0, 1, 0)).y) < 0.999f) return;
    const float reach = radius + half;
    for (float y = centre.y - reach + level.shelfStep;
         y < centre.y + reach - level.shelfStep * 0.25f; y += level.shelfStep) {
        const float past = std::max(std::abs(y - centre.y) - half, 0.0f);
        const float slice = std::sqrt(std::max(r * r - past * past, 0.0f));
        level.points.clear();
        for (int seg = 0; seg < kSegments; ++seg) {
            const float around = 2 * kPi * static_cast<float>(seg) / kSegments;
            level.points.push_back(
                {centre.x + std::cos(around) * slice, y, centre.z + std::sin(around) * slice});
        }
        level.polygon(Vec3(0, 1, 0));
    }
}

void addCollider(const Collider& c, Level& level) {
    const Object& o = c.object();
    const Vec3 s = glm::abs(o.lossyScale());
    switch (c.shape()) {
        case Collider::Shape::Box:
            addBox(static_cast<const BoxCollider&>(c), level);
            break;
        case Collider::Shape::Sphere: {
            const float r = scaledRadius(static_cast<const SphereCollider&>(c), s);
            addRound(o.transformPoint(c.center), o.rotation(), r, 0, level);
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = static_cast<int>(cap.direction);
            const ScaledCapsule sized = scaledCapsule(cap, s);
            const float r = sized.radius;
            const float half = std::max(sized.length - 2 * r, 0.0f) / 2;
            // The ball's own axis is y: turned onto the capsule's.
            const Quat onto = axis == 0   ? axisTurn(2, -90)
                              : axis == 2 ? axisTurn(0, 90)
                                          : Quat(1, 0, 0, 0);
            addRound(o.transformPoint(c.center), o.rotation() * onto, r, half, level);
            break;
        }
    }
}

bool onLayers(const Collider& c, int layerMask) {
    const int layer = c.object().layer();
    return layer >= 0 && layer < 32 &&
           (static_cast<std::uint32_t>(layerMask) & (1u << static_cast<unsigned>(layer))) != 0;
}

std::string vecText(const Vec3& v) {
    auto num = [](float f) {
        std::string s = std::to_string(std::lround(f * 100) / 100.0);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return num(v.x) + " x " + num(v.y) + " x " + num(v.z);
}

}  // namespace

NavSystem::NavSystem() {
    agents_.reserve(static_cast<std::size_t>(kCrowdCapacity) * 2);
}

NavSystem::~NavSystem() {
    // The crowd steers on the mesh: it goes first.
    crowd_.reset();
    mesh_.reset();
}

bool NavSystem::bakedBy(const NavMeshSurface& surface) const {
    return mesh_ && surface_.get() == &surface;
}

void NavSystem::bake(NavMeshSurface& surface) {
    World& world = surface.world();
    if (NavMeshSurface* other = surface_.get(); other && other != &surface) {
        world.log().write("navigation: " + surface.object().name() +
                          " is a second NavMeshSurface in this world; the mesh of " +
                          other->object().name() + " stays the one agents walk");
        return;
    }
    surface_ = &surface;
    const auto began = std::chrono::steady_clock::now();

    // 1. The level's solid colliders on the surface's layers, cut to its box.
    Level level;
    const Vec3 centre = surface.object().position();
    level.soup.lo = centre - surface.size * 0.5f;
    level.soup.hi = centre + surface.size * 0.5f;
    level.shelfStep = surface.agentHeight * 0.5f;
    const Physics& physics = physicsOf(world);
    for (std::size_t i = 0; i < physics.colliderCount(); ++i) {
        const Collider& c = physics.collider(i);
        if (c.isTrigger || c.isMover || !c.isActiveAndEnabled() || !onLayers(c, surface.layerMask))
            continue;
        addCollider(c, level);
    }
    const Soup& soup = level.soup;
    if (soup.indices.empty()) {
        world.log().write("navigation bake: no solid collider on the layers of mask " +
                          std::to_string(surface.layerMask) + " within the " +
                          vecText(surface.size) + " m around " + surface.object().name());
        return;
    }

    // 2. The mesh, and a crowd on it.
    NavBakeSettings settings;
    settings.agentRadius = surface.agentRadius;
    settings.agentHeight = surface.agentHeight;
    settings.maxClimb = surface.maxClimb;
    settings.maxSlopeDegrees = surface.maxSlope;
    NavBakeResult result = NavMesh::bake(soup.vertices, soup.indices, settings);
    if (!result.mesh) {
        world.log().write(result.error + " (" + surface.object().name() + ")");
        return;
    }
    mesh_ = std::move(result.mesh);
    crowd_ = std::make_unique<Crowd>(*mesh_, kCrowdCapacity,
                                     std::max(kMaxAgentRadius, surface.agentRadius));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    world.log().write("navigation: baked " + std::to_string(mesh_->polygonCount()) +
                      " polygons in " + std::to_string(std::lround(ms)) + " ms");

    // 3. Agents enabled before the bake join now.
    for (Entry& e : agents_)
        if (e.agent) join(e);
}

void NavSystem::surfaceDestroyed(NavMeshSurface& surface) {
    if (surface_.get() != &surface) return;
    for (Entry& e : agents_)
        if (NavMeshAgent* a = e.agent.get()) a->crowdId_ = -1;
    crowd_.reset();
    mesh_.reset();
    surface_ = nullptr;
}

void NavSystem::add(NavMeshAgent& agent) {
    for (const Entry& e : agents_)
        if (e.agent.get() == &agent) return;
    agents_.push_back(Entry{&agent, {}});
    join(agents_.back());
}

void NavSystem::remove(NavMeshAgent& agent) {
    for (Entry& e : agents_)
        if (e.agent.get() == &agent) e.agent = nullptr;
    if (crowd_ && agent.crowdId_ >= 0) crowd_->removeAgent(agent.crowdId_);
    agent.crowdId_ = -1;
}

void NavSystem::send(NavMeshAgent& agent) {
    if (!crowd_ || agent.crowdId_ < 0) return;
    agent.sent_ = agent.destination;
    crowd_->setDestination(agent.crowdId_, agent.destination);
}

bool NavSystem::join(Entry& e) {
    NavMeshAgent& a = *e.agent;
    if (!crowd_ || a.crowdId_ >= 0) return a.crowdId_ >= 0;
    e.params = NavAgentParams{a.radius, a.height, a.speed, a.stoppingDistance, a.acceleration};
    const Vec3 at = a.object().position();
    a.crowdId_ = crowd_->addAgent(at, e.params);
    if (a.crowdId_ < 0) {
        if (!a.idleLogged_) {
            a.idleLogged_ = true;
            std::string why;
            if (crowd_->agentCount() >= crowd_->capacity())
                why = "the crowd is full (" + std::to_string(crowd_->capacity()) + " agents)";
            else if (a.radius > std::max(kMaxAgentRadius, mesh_->settings().agentRadius))
                why = "its radius is wider than the crowd takes";
            else
                why = "no navigation mesh is near it";
            a.world().log().write("navigation: the agent on " + a.object().name() +
                                  " stands idle: " + why);
        }
        return false;
    }
    a.idleLogged_ = false;
    a.object().setPosition(crowd_->position(a.crowdId_));
    if (a.hasGoal_)
        send(a);
    else
        a.sent_ = a.destination;
    return true;
}

void NavSystem::walk(Entry& e, float dtSeconds) {
    NavMeshAgent& a = *e.agent;
    Object& o = a.object();
    const int id = a.crowdId_;
    // The turn is worked out first, while the object's world pose is still
    // the one cached: moving it first would have it computed twice.
    const Vec3 v = crowd_->velocity(id);
    const bool turns = a.updateRotation && v.x * v.x + v.z * v.z >= 1e-6f;
    float yaw = 0;
    if (turns) {
        // Yaw only, turned toward the heading by at most the turn rate.
        const Vec3 f = o.forward();
        const float degrees = 180.0f / 3.14159265f;
        const float now = std::atan2(f.x, f.z) * degrees, want = std::atan2(v.x, v.z) * degrees;
        const float most = a.angularSpeed * dtSeconds;
        yaw = now + std::clamp(std::remainder(want - now, 360.0f), -most, most);
    }
    // A standing agent leaves its object's transform (and its colliders) alone.
    if (const Vec3 p = crowd_->position(id); p != o.position()) o.setPosition(p);
    if (turns) o.setRotation(axisTurn(1, yaw));
}

void NavSystem::animationStep(World& world) {
    const float dt = world.time().deltaTime;
    // 1. What game code changed since the last step: new fields, a written
    // destination, and agents waiting for room.
    const std::size_t n = agents_.size();
    for (std::size_t i = 0; i < n && crowd_; ++i) {
        Entry& e = agents_[i];
        NavMeshAgent* a = e.agent.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        if (a->crowdId_ < 0 && !join(e)) continue;
        const NavAgentParams p{a->radius, a->height, a->speed, a->stoppingDistance,
                               a->acceleration};
        if (p.radius != e.params.radius || p.height != e.params.height ||
            p.speedPerSecond != e.params.speedPerSecond ||
            p.stoppingDistance != e.params.stoppingDistance ||
            p.acceleration != e.params.acceleration) {
            e.params = p;
            crowd_->setParams(a->crowdId_, p);
        }
        if (a->destination != a->sent_) {
            a->hasGoal_ = true;
            send(*a);
        }
    }
    // 2. The crowd steps; each agent's object follows its agent.
    if (crowd_) {
        crowd_->update(dt);
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = agents_[i];
            NavMeshAgent* a = e.agent.get();
            if (a && a->crowdId_ >= 0 && a->isActiveAndEnabled()) walk(e, dt);
        }
    }
    std::erase_if(agents_, [](const Entry& e) { return !e.agent; });
}

NavSystem& navigationOf(World& world) {
    if (auto* s = world.system<NavSystem>()) return *s;
    world.addSystem(std::make_unique<NavSystem>());
    return *world.system<NavSystem>();
}

}  // namespace engine
