/*
 * Simulates the particles of one component on the CPU. play() and update() both spawn through
 * emit(), which appends to particles_ until maxParticles are alive; update() ages, moves and
 * removes them before it emits, so newcomers first move a frame later. Lifetime is copied into a
 * particle at birth, while gravity, colours and sizes are read from the component, so changing
 * those affects particles already in flight. Disabling and recycling empty the vector but keep its
 * storage.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// Bounds the memory reserved for maxParticles: at 32 bytes a particle, 100000 come to about 3.2 MB
// a system. Only the check in reflect() applies it; emit() goes by maxParticles alone.
constexpr int kParticleCap = 100000;

// From the system's handle: repeatable from run to run, different from one
// system to the next.
uint64_t seedOf(HandleId h) {
    // Xor with a constant maps different slots to different seeds. Only the slot counts, so
    // systems holding the same slot in turn get the same seed.
    return 0x9e3779b97f4a7c15ull ^ h.slot;
}
}  // namespace

ParticleSystem::ParticleSystem() : random_(seedOf(handle())) {}

// The buffer keeps its room for the next life, or makes it now on a spare.
void ParticleSystem::onRecycle() {
    particles_.clear();
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    random_.seed(seedOf(handle()));
    emitting_ = false;
    emitDebt_ = 0;
}

// Room for the most the content allows, so the first burst allocates nothing.
void ParticleSystem::awake() {
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
}

void ParticleSystem::onEnable() {
    membership_.join(*this);
    if (playOnEnable) play();
}

void ParticleSystem::onDisable() {
    membership_.leave(*this);
    particles_.clear();
    emitting_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::play() {
    emit(burstCount);
    // A rate of 0 leaves only the burst. Clearing the debt makes a repeated play() start its
    // stream afresh, without a leftover fraction.
    emitting_ = rateOverTime > 0;
    emitDebt_ = 0;
}

void ParticleSystem::emit(int count) {
    const size_t room = static_cast<size_t>(std::max(maxParticles, 0));
    if (particles_.capacity() < room) particles_.reserve(room);
    const Object& o = object();
    const Vec3 origin = o.position();
    const Quat rotation = o.rotation();
    const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    for (int i = 0; i < count && particles_.size() < room; ++i) {
        // A direction uniform over the cap of the cone about +y.
        const float cosTheta = random_.range(cosSpread, 1.0f);
        // Rounding can push the square just past 1; the clamp keeps the root from becoming NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = random_.range(0.0f, 2 * kPi);
        const Vec3 dir =
            rotation * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
        Particle p;
        p.position = origin;
        if (startRadius > 0) {
            Vec3 offset;
            // Retries until the point lies in the unit ball, which about half the tries do; this
            // keeps the spread uniform.
            do {
                offset = {random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f),
                          random_.range(-1.0f, 1.0f)};
            } while (glm::dot(offset, offset) > 1);
            p.position += offset * startRadius;
        }
        p.velocity = dir * random_.range(startSpeed.x, startSpeed.y);
        p.lifetime = lifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::update() {
    const float dt = world().time().deltaTime;
    if (dt <= 0) return;
    // Age and move; the dead are swapped out.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the dead one's slot and i stays put, so that one is still
            // aged this frame. Order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (emitting_) {
        emitDebt_ += rateOverTime * dt;
        // The whole part is emitted and the fraction kept: at 30 a second and 0.016 s a frame the
        // debt runs 0.48, 0.96, 1.44, so the third frame emits one and keeps 0.44. Particles
        // refused at maxParticles are not owed later.
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
}

Color ParticleSystem::colorAt(float t) const {
    t = clamp01(t);
    return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t),
            lerp(startColor.b, endColor.b, t), lerp(startColor.a, endColor.a, t)};
}

float ParticleSystem::sizeAt(float t) const {
    return startSize * lerp(1.0f, endSizeScale, t);
}

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& b) {
    b.field("burstCount", &ParticleSystem::burstCount)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("spreadAngle", &ParticleSystem::spreadAngle)
        .field("startRadius", &ParticleSystem::startRadius)
        .field("gravity", &ParticleSystem::gravity)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSizeScale", &ParticleSystem::endSizeScale)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("playOnEnable", &ParticleSystem::playOnEnable)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear);
    b.check([](ParticleSystem& p) {
        if (p.burstCount < 0) throw CheckFailure{"burstCount", "the burst count is not negative"};
        if (p.rateOverTime < 0) throw CheckFailure{"rateOverTime", "the rate is not negative"};
        // Negated so that NaN fails too.
        if (!(p.lifetime > 0))
            throw CheckFailure{"lifetime", "particles must live longer than 0 seconds"};
        if (p.startSpeed.x > p.startSpeed.y)
            throw CheckFailure{"startSpeed", "the speed range is [min, max] with min <= max"};
        if (p.spreadAngle < 0 || p.spreadAngle > 180)
            throw CheckFailure{"spreadAngle", "the spread angle runs from 0 to 180 degrees"};
        if (p.startRadius < 0)
            throw CheckFailure{"startRadius", "the start radius is not negative"};
        if (p.startSize < 0) throw CheckFailure{"startSize", "the start size is not negative"};
        if (p.endSizeScale < 0)
            throw CheckFailure{"endSizeScale", "the end size scale is not negative"};
        if (p.maxParticles < 1 || p.maxParticles > kParticleCap)
            throw CheckFailure{"maxParticles",
                               "maxParticles runs from 1 to " + std::to_string(kParticleCap)};
    });
}

}  // namespace engine
