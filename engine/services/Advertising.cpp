/*
 * Keeps one advertising service per world inside a system, which forwards the frame steps to it.
 * The system is created on first access, starting with the silent service.
 */
#include "engine/services/Advertising.h"

namespace engine {

void SilentAdvertisingService::showInterstitial() {
    log_.write("ads: interstitial dropped: no advertising service");
}

void SilentAdvertisingService::showRewarded(RewardHandler) {
    log_.write("ads: rewarded video dropped: no advertising service");
}

namespace {

// Holds the world's service so it can be replaced, and gives it the frame.
class AdvertisingHost final : public System {
public:
    explicit AdvertisingHost(World& world)
        : service(std::make_unique<SilentAdvertisingService>(world.log())) {}
    void afterInput(World& world) override { service->afterInput(world); }
    void afterFrame(World& world) override { service->afterFrame(world); }
    std::unique_ptr<AdvertisingService> service;
};

AdvertisingHost& hostOf(World& world) {
    // Looked up again after adding, because ownership of the new host has moved into the world.
    if (auto* h = world.system<AdvertisingHost>()) return *h;
    world.addSystem(std::make_unique<AdvertisingHost>(world));
    return *world.system<AdvertisingHost>();
}

}  // namespace

AdvertisingService& advertisingOf(World& world) {
    return *hostOf(world).service;
}

void installAdvertising(World& world, std::unique_ptr<AdvertisingService> service) {
    // Destroys the previous service, so references obtained earlier from advertisingOf become
    // invalid. The new one must not be null, as the host dereferences it each frame.
    hostOf(world).service = std::move(service);
}

}  // namespace engine
