#pragma once
// One house-ad card on the screen: the widgets of an interstitial or a
// rewarded video over the game, their animation and where their buttons are.
// The card knows nothing of the rules (when it may close, what closing
// means); the service tells it what to show each frame.
//
// The widgets are objects of the world under one root canvas drawn above
// every other (kSortOrder), kept across scene loads while the card is open.
// They are laid out upright for a 540 x 960 screen (the picture above the
// words) or, on a screen wider than tall, wide for 960 x 540 (the picture
// beside them), and scaled by the smaller of the screen's two ratios to that
// frame, so the whole card is on any screen; a dark veil covers the rest. A
// window that turns while the card is up gets the other layout. The veil lets the frozen game
// show through a little: the renderer then keeps drawing it and the frame
// stays paced to the display.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class Canvas;
class Image;
class Object;
class Text;
class UiRect;
class World;

class HouseAdCard {
public:
    static constexpr int kSortOrder = 32000;
    static constexpr const char* kRootName = "HouseAdCard";

    enum class Kind { Interstitial, Rewarded };
    // What a card advertises: the game's runners, its loot boxes or its shop.
    enum class Creative { Runners = 0, LootBox = 1, Shop = 2 };
    static constexpr int kCreatives = 3;

    // What the card shows this frame (the service's rules decide it).
    struct State {
        double shownSeconds = 0;    // real time since it opened: drives the animation
        double closeProgress = 1;   // 0..1 toward the close button being live
        double rewardProgress = 0;  // 0..1 of the video's countdown
        int secondsLeft = 0;        // the countdown shown (rewarded) or until closing
        bool canClose = false;
        bool rewardEarned = false;
    };

    // Builds the card's widgets in `world` (its pictures must be painted).
    HouseAdCard(World& world, Kind kind, Creative creative);
    // Destroys the widgets (hidden at once, freed at the world's end of frame).
    ~HouseAdCard();
    HouseAdCard(const HouseAdCard&) = delete;
    HouseAdCard& operator=(const HouseAdCard&) = delete;

    // Lets the widgets go with the world instead (the world is tearing down).
    void abandon() { root_ = nullptr; }

    Kind kind() const { return kind_; }
    Creative creative() const { return creative_; }
    // Moves the animation on and shows `state`; lays out for the screen now.
    void show(const State& state);

    // The buttons on the screen, in pixels with y up; an empty rect when the
    // button is not shown.
    ScreenRect closeButton() const;
    ScreenRect skipButton() const;
    ScreenRect actionButton() const;

    // Texts shown now, for the tests and the log.
    std::string title() const;
    std::string countdownText() const;

private:
    struct Moving {
        Ref<UiRect> rect;
        Ref<Image> image;
        Vec2 home{0};
        Vec2 size{0};
        float phase = 0;
    };
    void build();
    void takeDown();
    bool wideScreen() const;
    Object& widget(Object& parent, const std::string& name, Vec2 center, Vec2 size);
    Image& sprite(Object& parent, const std::string& name, const std::string& path, Vec2 center,
                  Vec2 size, Color color = {1, 1, 1, 1});
    Text& label(Object& parent, const std::string& name, const std::string& text, Vec2 center,
                Vec2 size, int fontSize, Color color, bool bold = true);
    void buildPicture(Object& hero);
    void animate(double t);
    ScreenRect rectIfShown(const Ref<Object>& o) const;

    World& world_;
    Kind kind_;
    Creative creative_;
    bool wide_ = false;
    Ref<Object> root_;
    Ref<Canvas> canvas_;
    Ref<Image> sun_;
    std::vector<Moving> bobbing_, breathing_, rising_, twinkling_, spinning_;
    Ref<Object> close_, closeRing_, skip_, action_, countdownRow_;
    Ref<Image> ring_;
    Ref<Text> closeLabel_, countdown_, actionLabel_, title_;
    Ref<Image> bar_;
};

}  // namespace engine
