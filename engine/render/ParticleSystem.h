#pragma once
// Bursts of small round particles (coin sparkles, dust, hits). play() emits
// burstCount particles at once and, with rateOverTime above 0, keeps emitting
// that many a second until stop(). Particles leave the object's position
// (within startRadius) along its up axis, spread in a cone of spreadAngle
// degrees (180: every way), at a speed drawn from startSpeed [min, max]; they
// fall with gravity (m/s^2), grow or shrink from startSize to
// startSize * endSizeScale and fade from startColor to endColor over their
// lifetime (seconds). They live in the world: a moving emitter leaves them
// behind.
//
// Simulated in update() in game time (so a paused game freezes them) with a
// random source of the system's own, leaving the world's untouched. Disabling
// the component or its object clears its particles; with playOnEnable it
// plays again when enabled. The renderer draws them as camera-facing discs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

class ParticleSystem final : public Component {
public:
    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
    };

    int burstCount = 12;
    float rateOverTime = 0;
    float lifetime = 0.8f;
    Vec2 startSpeed{2, 4};
    float spreadAngle = 35;
    float startRadius = 0;
    float gravity = 0;
    float startSize = 0.2f;
    float endSizeScale = 1;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool playOnEnable = true;
    int maxParticles = 256;

    ParticleSystem();
    ~ParticleSystem() override { membership_.leave(*this); }
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    bool recyclable() const override { return true; }
    void onRecycle() override;

    void play();
    void stop() { emitting_ = false; }
    void clear() { particles_.clear(); }
    // Emits `count` particles now (fewer when maxParticles are alive).
    void emit(int count);
    // Emitting, or particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Colour and size of a particle `t` of the way (0..1) through its life.
    Color colorAt(float t) const;
    float sizeAt(float t) const;

    static void reflect(TypeBuilder<ParticleSystem>& b);

private:
    friend class RenderWorld;
    RenderMembership<ParticleSystem> membership_;
    std::vector<Particle> particles_;
    Random random_;
    bool emitting_ = false;
    float emitDebt_ = 0;  // particles owed to rateOverTime, below one
};

}  // namespace engine
