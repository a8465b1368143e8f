/*
 * Decides when a house ad may appear, freezes the game behind it and sends the result back to
 * whoever asked. A request goes through open(), which saves and overrides the time scale, gain and
 * input. After that, afterInput() turns keys and pointer into close(), and afterFrame() takes the
 * card down or redraws it. close() only marks the card, so card_ stays set until afterFrame() and
 * further requests in that frame are still turned away. Results wait in answers_ until a later
 * frame, when the game is already running again.
 */
#include "engine/services/HouseAdService.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Assets.h"
#include "engine/services/HouseAdArt.h"

namespace engine {

namespace {

// The values index the rect array in afterInput(), so the order here and there must match; kNone
// is also the starting value of pressed_.
enum Button { kNone = -1, kClose, kSkip, kAction };

}  // namespace

HouseAdService::HouseAdService(World& world, HouseAdOptions options)
    : world_(world), options_(std::move(options)) {
    // The default clock counts from this construction, and it must be in place before now() is
    // first called below.
    if (!options_.clock) {
        const auto start = std::chrono::steady_clock::now();
        options_.clock = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    startedAt_ = now();
}

// The pictures are painted only for a game that has asked for ads, and on a
// thread of their own: done long before the first card, which comes 30 s later.
void HouseAdService::initialize() {
    // A valid future means painting is under way. open() empties the future when it takes the
    // pictures, and from then on painted_ is what stops a second paint.
    if (painted_ || pictures_.valid()) return;
    pictures_ = std::async(std::launch::async, [] { return houseart::paintAll(); });
}

// The world may be tearing down its systems: only its own members are
// touched, the card's objects go with the world.
HouseAdService::~HouseAdService() {
    if (!card_) return;
    world_.time().timeScale = savedTimeScale_;
    world_.input().setTaken(false);
    // Members are destroyed after this body, so the card must drop its root before its own
    // destructor runs.
    card_->abandon();
}

double HouseAdService::now() const {
    return options_.clock();
}

bool HouseAdService::noAds() const {
    return options_.noAds || world_.prefs().getInt(kNoAdsKey, 0) == 1;
}

// ---------------------------------------------------------------- requests

void HouseAdService::showInterstitial() {
    const double t = now();
    const char* why = nullptr;
    if (noAds())
        why = "no-ads setting";
    else if (card_)
        why = "a card is already open";
    else if (t - startedAt_ < kQuietStartSeconds)
        why = "within 30 s of the start";
    else if (shownAny_ && t - lastShownAt_ < kSpacingSeconds)
        why = "within 60 s of the last one";
    // The tests above run in order and the first that matches is the one logged: with a card open
    // 10 s after the start, the log names the card.
    if (why) {
        world_.log().write(std::string("ads: interstitial dropped: ") + why);
        return;
    }
    world_.log().write("ads: interstitial shown");
    open(HouseAdCard::Kind::Interstitial);
}

void HouseAdService::showRewarded(RewardHandler onClosed) {
    if (card_) {
        world_.log().write("ads: rewarded video refused: a card is already open");
        if (onClosed)
            answers_.push_back({std::move(onClosed), false, world_.time().frameCount + 1});
        return;
    }
    world_.log().write("ads: rewarded video shown");
    // Kept until close() queues it; an interstitial leaves it empty, so closing one answers
    // nobody.
    handler_ = std::move(onClosed);
    open(HouseAdCard::Kind::Rewarded);
}

// ---------------------------------------------------------------- the card

void HouseAdService::open(HouseAdCard::Kind kind) {
    if (!painted_) {
        // A rewarded card asked for without initialize() waits for its paint.
        houseart::keep(world_.assets(), pictures_.valid() ? pictures_.get() : houseart::paintAll());
        painted_ = true;
    }
    // The game holds still and quiet, and hears no input, until the card closes.
    savedTimeScale_ = world_.time().timeScale;
    // Both callers refuse while card_ is set, so the values saved here are the game's own and not
    // the zeros of an earlier card.
    world_.time().timeScale = 0;
    Audio& audio = audioOf(world_);
    savedMasterGain_ = audio.masterGain();
    audio.setMasterGain(0);
    world_.input().setTaken(true);

    const auto creative = static_cast<HouseAdCard::Creative>(nextCreative_);
    // Successive cards of either kind share this rotation: 0, 1, 2, then 0 again.
    nextCreative_ = (nextCreative_ + 1) % HouseAdCard::kCreatives;
    card_ = std::make_unique<HouseAdCard>(world_, kind, creative);
    openedAt_ = now();
    // A card opened while the app is in the background starts at zero seconds and stays there
    // until the app returns.
    if (inBackground_) backgroundSince_ = openedAt_;
    // Rewarded cards count too: a video opened at 100 s holds interstitials back until 160 s.
    lastShownAt_ = openedAt_;
    shownAny_ = true;
    closing_ = false;
    pressed_ = kNone;
    card_->show(state());
}

HouseAdCard::State HouseAdService::state() const {
    HouseAdCard::State s;
    const double t = shownSeconds();
    s.shownSeconds = t;
    if (card_ && card_->kind() == HouseAdCard::Kind::Rewarded) {
        s.rewardProgress = std::min(1.0, t / kRewardSeconds);
        s.rewardEarned = t >= kRewardSeconds;
        s.canClose = s.rewardEarned;
        // Rounded up and held at 1 or more: at 3.2 s of 5 the card shows 2, and once the time is
        // over it shows 1, not 0.
        s.secondsLeft = std::max(1, static_cast<int>(std::ceil(kRewardSeconds - t)));
    } else {
        s.closeProgress = std::min(1.0, t / kCloseAfterSeconds);
        s.canClose = t >= kCloseAfterSeconds;
        s.secondsLeft = std::max(1, static_cast<int>(std::ceil(kCloseAfterSeconds - t)));
    }
    return s;
}

double HouseAdService::shownSeconds() const {
    // In the background the time stands at the moment the app left.
    return std::max(0.0, (inBackground_ ? backgroundSince_ : now()) - openedAt_);
}

void HouseAdService::onAppPause(bool paused) {
    // A repeated notice must not restart or add the same absence twice. Opened at 10 s, away from
    // 12 s to 20 s: openedAt_ moves to 18 s, so the card resumes at 2 s shown.
    if (paused == inBackground_) return;
    inBackground_ = paused;
    if (paused)
        backgroundSince_ = now();
    else
        openedAt_ += now() - backgroundSince_;
}

bool HouseAdService::closeAllowed() const {
    return card_ && !closing_ && state().canClose;
}

void HouseAdService::close(bool completed) {
    closing_ = true;
    pressed_ = kNone;
    if (handler_)
        answers_.push_back({std::move(handler_), completed, world_.time().frameCount + 1});
    // Moving from a handler need not leave it empty; without this, the next card to close could
    // answer the old request again.
    handler_ = nullptr;
}

void HouseAdService::restoreGame() {
    world_.time().timeScale = savedTimeScale_;
    audioOf(world_).setMasterGain(savedMasterGain_);
    world_.input().setTaken(false);
}

// ---------------------------------------------------------------- each frame

void HouseAdService::afterInput(World& world) {
    if (!card_ || closing_) return;
    const Input& in = world.input();
    const bool rewarded = card_->kind() == HouseAdCard::Kind::Rewarded;
    const HouseAdCard::State s = state();
    // Escape (a phone's back button, a controller's start) closes only when
    // closing is allowed; on a video still counting down it skips it.
    if (in.rawKeyDown(Key::Escape)) {
        if (s.canClose)
            close(rewarded);
        else if (rewarded)
            close(false);
        if (closing_) return;
    }
    const Vec2 p = in.rawPointerPosition();
    const auto hit = [&] {
        const ScreenRect rects[] = {card_->closeButton(), card_->skipButton(),
                                    card_->actionButton()};
        // A hidden button has an empty rect and is passed over; where rects overlap, the earlier
        // button wins.
        for (int b = kClose; b <= kAction; ++b)
            if (rects[b].size.x > 0 && rects[b].contains(p)) return b;
        return int(kNone);
    };
    // The press is noted before the release is looked at, so a tap that starts and ends within one
    // frame still counts.
    if (in.rawPointerWentDown()) pressed_ = hit();
    if (!in.rawPointerWentUp()) return;
    const int released = hit();
    const int pressed = pressed_;
    pressed_ = kNone;
    // A press that slides off its button, or onto another, does nothing.
    if (released == kNone || released != pressed) return;
    // Uses the state read at the top of the call, so a skip in the frame the reward is earned is
    // ignored rather than losing the reward.
    if (released == kSkip && rewarded && !s.rewardEarned)
        close(false);
    else if ((released == kClose || released == kAction) && s.canClose)
        close(rewarded);
}

void HouseAdService::afterFrame(World& world) {
    if (card_ && closing_) {
        // The game gets its settings back before any answer below runs.
        card_.reset();
        closing_ = false;
        restoreGame();
    } else if (card_) {
        // A time scale the game set meanwhile is the one it gets back.
        if (world.time().timeScale != 0) {
            // The card's own value is 0, so anything else was set by the game since the last
            // frame.
            savedTimeScale_ = world.time().timeScale;
            world.time().timeScale = 0;
        }
        card_->show(state());
    }
    // Answers due by this frame; a handler may ask for another video.
    if (answers_.empty()) return;
    // Due answers are moved out first, because a handler that calls showRewarded() may add to
    // answers_ and invalidate a loop over it. An answer added that way is due next frame.
    std::vector<Answer> due;
    const int64_t frame = world.time().frameCount;
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->dueFrame <= frame) {
            due.push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
    for (Answer& a : due) a.handler(a.completed, kAdvertiser);
}

}  // namespace engine
