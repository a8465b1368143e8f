#pragma once
// The advertising service as game code sees it: ask for an interstitial (the
// game never learns whether one was shown) or for a rewarded video, whose
// handler is told, on the main thread, whether it was watched to the end and
// who the advertiser was.
//
// The world holds one service (advertisingOf). Until the app installs another
// it is the silent service: requests are harmless, no handler is ever called,
// nothing is granted and nothing waits. The window app installs the house
// service (HouseAdService.h), which shows cards of our own.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace engine {

class AdvertisingService {
public:
    virtual ~AdvertisingService() = default;
    using RewardHandler = std::function<void(bool completed, const std::string& advertiser)>;

    virtual void initialize() = 0;
    virtual void showInterstitial() = 0;
    // The handler runs at most once, on the main thread, after the video closes.
    virtual void showRewarded(RewardHandler onClosed) = 0;
    // Once a frame, in the frame's input step, before any component runs:
    // where a service that draws over the game takes the player's input.
    virtual void afterInput(World&) {}
    // Once a frame, after the frame's destructions and scene load: where a
    // service delivers its handlers.
    virtual void afterFrame(World&) {}
    // The app went to the background (true) or came back (false).
    virtual void onAppPause(bool /*paused*/) {}
};

// Never shows anything and never answers; one log line a request.
class SilentAdvertisingService final : public AdvertisingService {
public:
    explicit SilentAdvertisingService(Log& log) : log_(log) {}
    void initialize() override {}
    void showInterstitial() override;
    void showRewarded(RewardHandler onClosed) override;

private:
    Log& log_;
};

// The world's service, the silent one until another is installed.
AdvertisingService& advertisingOf(World& world);
// Replaces the world's service (the app installs the real one).
void installAdvertising(World& world, std::unique_ptr<AdvertisingService> service);

}  // namespace engine
