/*
 * Counts the time since the last shot in timer, which both limits the firing rate and tells when
 * to hide the effects. Shoot resets it, casts a ray from this object, damages an enemy it strikes
 * and leaves the line and light on for update to switch off later. The effect components are
 * looked up once in awake, and each is optional.
 */
#include "game/shooter/PlayerClasseShooting.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Assets.h"
#include "game/shooter/EnemyHealthClasse.h"

namespace game {

void PlayerClasseShooting::awake() {
    // A project without the layer has nothing to shoot.
    const std::optional<int> layer = world().assets().layerByName("Shootable");
    // The layer index becomes a single bit, so layer 8 gives 256.
    shootableMask = layer ? int(1u << *layer) : 0;
    gunParticles = getComponent<engine::ParticleSystem>();
    gunLine = getComponent<engine::LineRenderer>();
    gunAudio = getComponent<engine::AudioSource>();
    gunLight = getComponent<engine::Light>();
    if (engine::LineRenderer* line = gunLine.get()) line->setPositionCount(2);
}

void PlayerClasseShooting::update() {
    const engine::Time& time = world().time();
    timer += time.deltaTime;
    // The time scale is tested because timer may already have passed the interval when the game is
    // paused.
    if (world().input().getButton("Fire1") && timer >= timeBetweenBullets && time.timeScale != 0)
        Shoot();
    // With the defaults, 0.15 * 0.2 hides the effects once 0.03 seconds have passed since the
    // shot.
    if (timer >= timeBetweenBullets * effectsDisplayTime) DisableEffects();
}

void PlayerClasseShooting::DisableEffects() {
    if (engine::LineRenderer* line = gunLine.get()) line->setEnabled(false);
    if (engine::Light* light = gunLight.get()) light->setEnabled(false);
}

void PlayerClasseShooting::Shoot() {
    // Set to 0 rather than reduced by the interval, so the overshoot is dropped: with 0.06 second
    // frames and the default 0.15, shots come every 0.18 seconds.
    timer = 0;
    if (engine::AudioSource* audio = gunAudio.get()) audio->play();
    if (engine::Light* light = gunLight.get()) light->setEnabled(true);
    if (engine::ParticleSystem* particles = gunParticles.get()) {
        particles->stop();
        particles->play();
    }
    shootRay.origin = object().position();
    shootRay.direction = object().forward();
    engine::LineRenderer* line = gunLine.get();
    if (line) {
        line->setEnabled(true);
        line->setPosition(0, shootRay.origin);
    }
    // Cleared so that a miss does not keep the previous shot's hit.
    shootHit = {};
    engine::Vec3 end = shootRay.origin + shootRay.direction * range;
    engine::RaycastHit hit;
    if (engine::physicsOf(world()).raycast(shootRay.origin, shootRay.direction, range,
                                           uint32_t(shootableMask), &hit)) {
        shootHit = {hit.object, hit.point, hit.normal, hit.distance};
        // An object without this component takes no damage but still ends the line at the hit
        // point.
        if (EnemyHealthClasse* enemy = hit.object->getComponent<EnemyHealthClasse>())
            enemy->TakeDamage(damagePerShot, hit.point);
        end = hit.point;
    }
    if (line) line->setPosition(1, end);
}

void PlayerClasseShooting::reflect(engine::TypeBuilder<PlayerClasseShooting>& b) {
    b.field("damagePerShot", &PlayerClasseShooting::damagePerShot)
        .field("timeBetweenBullets", &PlayerClasseShooting::timeBetweenBullets)
        .field("range", &PlayerClasseShooting::range)
        .field("timer", &PlayerClasseShooting::timer)
        .field("shootRay", &PlayerClasseShooting::shootRay)
        .field("shootHit", &PlayerClasseShooting::shootHit)
        .field("shootableMask", &PlayerClasseShooting::shootableMask)
        .field("gunParticles", &PlayerClasseShooting::gunParticles)
        .field("gunLine", &PlayerClasseShooting::gunLine)
        .field("gunAudio", &PlayerClasseShooting::gunAudio)
        .field("gunLight", &PlayerClasseShooting::gunLight)
        .field("effectsDisplayTime", &PlayerClasseShooting::effectsDisplayTime)
        .op("DisableEffects", &PlayerClasseShooting::DisableEffects);
}

}  // namespace game
