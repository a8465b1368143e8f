#pragma once
// The house-ad service: an advertising service of our own that serves cards
// for the game's own runners, loot boxes and shop, drawn by the engine over
// the game (HouseAdCard). The window app installs it; docs/ads.md has the
// rules in full. In short:
//   - interstitial: a full-screen card whose close button is live after
//     kCloseAfterSeconds of real time; dropped (the game never learns) while
//     a card is open, in the first kQuietStartSeconds after the service was
//     made, within kSpacingSeconds of the last card shown, or while the
//     player chose no ads (pref kNoAdsKey = 1, or HouseAdOptions::noAds)
//   - rewarded video: a card with a kRewardSeconds countdown over an animated
//     picture, a skip button (not completed) and, once the countdown is over,
//     a close button (completed); refused while a card is open
//   - the handler of a rewarded request runs exactly once, on the main thread
//     (inside World::step), in the frame after its card closed or after the
//     request was refused, with the advertiser kAdvertiser
//   - while a card is open the game is paused (timeScale 0), muted (the audio
//     system's master gain 0) and gets no input (Input::setTaken); when the
//     card closes it gets back its time scale (or the one it set meanwhile),
//     its gain and its input
//   - one log line per request: its kind, then shown, dropped or refused and why
// Times are read from HouseAdOptions::clock (real time in the app), never
// from game time, which the card itself stops.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Advertising.h"
#include "engine/services/HouseAdArt.h"
#include "engine/services/HouseAdCard.h"

namespace engine {

struct HouseAdOptions {
    // Seconds from any fixed start, never going back; empty: the steady clock.
    std::function<double()> clock;
    // No interstitials this run, whatever the pref says (--no-ads).
    bool noAds = false;
};

class HouseAdService final : public AdvertisingService {
public:
    static constexpr const char* kAdvertiser = "House";
    // An int pref: 1 means the player wants no interstitials. Read at each request.
    static constexpr const char* kNoAdsKey = "settings.noAds";
    static constexpr double kQuietStartSeconds = 30;
    static constexpr double kSpacingSeconds = 60;
    static constexpr double kCloseAfterSeconds = 2;
    static constexpr double kRewardSeconds = 5;

    // A service for `world`, which must outlive it (it is installed in it).
    // Replace it only while no card is open: its destructor, which may run
    // while the world tears down, gives back the time scale and the input but
    // leaves the card's widgets and the audio to the world.
    explicit HouseAdService(World& world, HouseAdOptions options = {});
    ~HouseAdService() override;

    void initialize() override;
    void showInterstitial() override;
    void showRewarded(RewardHandler onClosed) override;
    void afterInput(World& world) override;
    void afterFrame(World& world) override;
    // A card's countdown holds while the app is in the background: a player
    // who switches away for five seconds has not watched the video.
    void onAppPause(bool paused) override;

    // ---- the card as it stands (tests, the docs' pictures)
    // The open card, or nullptr; it stays until the end of the frame it closes in.
    const HouseAdCard* card() const { return card_.get(); }
    bool closeAllowed() const;

private:
    struct Answer {
        RewardHandler handler;
        bool completed = false;
        int64_t dueFrame = 0;  // runs in the afterFrame of this frame or a later one
    };
    double now() const;
    // Seconds the open card has been in front of the player.
    double shownSeconds() const;
    bool noAds() const;
    void open(HouseAdCard::Kind kind);
    // Ends the card; its handler (if any) is answered next frame.
    void close(bool completed);
    HouseAdCard::State state() const;
    void restoreGame();

    World& world_;
    HouseAdOptions options_;
    double startedAt_;
    double lastShownAt_ = 0;
    bool shownAny_ = false;
    std::future<std::vector<houseart::Picture>> pictures_;  // painting, until the first card
    bool painted_ = false;
    int nextCreative_ = 0;

    std::unique_ptr<HouseAdCard> card_;
    double openedAt_ = 0;
    bool inBackground_ = false;
    double backgroundSince_ = 0;
    bool closing_ = false;  // closed this frame; taken down in afterFrame
    RewardHandler handler_;
    int pressed_ = -1;  // the button the pointer went down on, while it is held

    // What the card changed, to give back when it closes.
    float savedTimeScale_ = 1;
    float savedMasterGain_ = 1;

    std::vector<Answer> answers_;
};

}  // namespace engine
