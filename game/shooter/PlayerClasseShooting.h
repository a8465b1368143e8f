#pragma once
// The arena player's gun, on the muzzle object ("GunBarrelEnd"): while
// "Fire1" is held it shoots every timeBetweenBullets seconds of game time
// (never at time scale 0) along the muzzle's forward axis, up to range metres
// against the "Shootable" layer; an enemy hit takes damagePerShot. Each shot
// plays the gun sound, lights the muzzle light, restarts the muzzle particles
// and draws the line from the muzzle to the hit (or to the end of the range),
// shown for timeBetweenBullets * effectsDisplayTime seconds.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace game {

class PlayerClasseShooting : public engine::Component {
public:
    int damagePerShot = 20;
    float timeBetweenBullets = 0.15f;  // seconds
    float range = 100;                 // metres

    void awake() override;
    void update() override;

    // Hides the line and switches the muzzle light off.
    void DisableEffects();

    static void reflect(engine::TypeBuilder<PlayerClasseShooting>& b);

private:
    struct ShootRay {
        engine::Vec3 origin{0};
        engine::Vec3 direction{0, 0, 1};
        static void reflect(engine::RecordBuilder<ShootRay>& b) {
            b.field("origin", &ShootRay::origin).field("direction", &ShootRay::direction);
        }
    };

    // The last shot's hit, by handle: what it hit may be gone since.
    struct ShootHit {
        engine::Ref<engine::Object> object;
        engine::Vec3 point{0};
        engine::Vec3 normal{0};
        float distance = 0;
        static void reflect(engine::RecordBuilder<ShootHit>& b) {
            b.field("object", &ShootHit::object)
                .field("point", &ShootHit::point)
                .field("normal", &ShootHit::normal)
                .field("distance", &ShootHit::distance);
        }
    };

    void Shoot();

    float timer = 0;
    ShootRay shootRay;
    ShootHit shootHit;
    int shootableMask = 0;
    engine::Ref<engine::ParticleSystem> gunParticles;
    engine::Ref<engine::LineRenderer> gunLine;
    engine::Ref<engine::AudioSource> gunAudio;
    engine::Ref<engine::Light> gunLight;
    float effectsDisplayTime = 0.2f;
};

}  // namespace game
