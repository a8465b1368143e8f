/*
 * Listens to the world's object pointer while enabled, so the add in onEnable and the remove in
 * onDisable must stay paired. A press only plays the click; the scene load waits for a release
 * over the object.
 */
#include "game/menu/BtnScrip.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void BtnScrip::onEnable() {
    engine::objectPointerOf(world()).addListener();
}

void BtnScrip::onDisable() {
    engine::objectPointerOf(world()).removeListener();
}

void BtnScrip::onPointerPressed() {
    if (const engine::AudioClip* clip = sfxButton.target)
        engine::playClipAtPoint(world(), *clip, object().position());
}

void BtnScrip::onPointerReleasedOver() {
    // With no scene name the button just clicks.
    if (!levelName.empty()) world().loadScene(levelName);
}

void BtnScrip::reflect(engine::TypeBuilder<BtnScrip>& b) {
    b.field("normal", &BtnScrip::normal)
        .field("actived", &BtnScrip::actived)
        .field("levelName", &BtnScrip::levelName)
        .field("sfxButton", &BtnScrip::sfxButton)
        .field("ready", &BtnScrip::ready);
}

}  // namespace game
