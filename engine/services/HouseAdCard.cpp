/*
 * Builds an advert card as a tree of UI objects under a single root and updates it from the State
 * passed to show. build picks the upright or wide layout from the screen's shape and fills in the
 * creative's picture and texts. show rebuilds the tree if the screen has turned, fits the canvas,
 * moves the picture's parts and sets the buttons and the countdown. The objects are held through
 * references that are tested before use. Presses are not handled here: callers ask for the
 * buttons' rectangles.
 */
#include "engine/services/HouseAdCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/services/HouseAdArt.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Where the card's parts go, in widget units about the screen's centre: the
// card upright on a 540 x 960 frame (the picture above the words), or wide on
// 960 x 540 (the picture beside them).
struct Frame {
    Vec2 reference;  // the canvas's reference resolution
    const char* cardSprite;
    Vec2 cardSize;  // the body, without the shadow's margin
    Vec2 hero;      // the picture's centre
    Vec2 title, titleSize, line, lineSize, action, actionSize, brand;
    Vec2 badge, corner, skip;  // the corner's badge, close button and skip button
};

constexpr float kHeroHalfW = houseart::kHeroWidth / 2.0f, kHeroHalfH = houseart::kHeroHeight / 2.0f;

constexpr Frame kUpright = [] {
    Frame f{};
    f.reference = {540, 960};
    f.cardSprite = houseart::kCard;
    f.cardSize = {houseart::kCardWidth, houseart::kCardHeight};
    // Positions count from the card's centre with y up, so the upright card's top is 410 and its
    // right edge 240. The picture, 420 high with a gap of 16 above it, gets its centre at 410 - 16
    // - 210 = 184.
    const float top = f.cardSize.y / 2, right = f.cardSize.x / 2;
    f.hero = {0, top - 16 - kHeroHalfH};
    f.title = {0, -84};
    f.titleSize = {440, 64};
    f.line = {0, -158};
    f.lineSize = {430, 80};
    f.action = {0, -286};
    f.actionSize = {houseart::kActionWidth, houseart::kActionHeight};
    f.brand = {0, -372};
    // Puts the 56-wide close button 12 inside the picture's top and right edges. The badge and the
    // 132-wide skip button use the same side inset, so close and skip share their right edge at x
    // = 212.
    f.corner = {right - 56, top - 16 - 12 - 28};
    f.badge = {-right + 60, f.corner.y};
    f.skip = {right - 94, f.corner.y};
    return f;
}();

constexpr Frame kWide = [] {
    Frame f{};
    f.reference = {960, 540};
    f.cardSprite = houseart::kCardWide;
    f.cardSize = {houseart::kWideCardWidth, houseart::kWideCardHeight};
    const float top = f.cardSize.y / 2, left = -f.cardSize.x / 2;
    f.hero = {left + 20 + kHeroHalfW, 0};
    // Halfway between the picture's right edge, 28, and the card's, 440, which gives 234.
    const float column = (f.hero.x + kHeroHalfW + f.cardSize.x / 2) / 2;  // the words' centre
    f.title = {column, 104};
    f.titleSize = {360, 60};
    f.line = {column, 28};
    f.lineSize = {360, 76};
    f.action = {column, -112};
    // Keeps the painted button's proportions at the narrower width: 340 x 78.2 instead of 400 x
    // 92.
    f.actionSize = {340, 340.0f * houseart::kActionHeight / houseart::kActionWidth};
    f.brand = {column, -196};
    f.corner = {-left - 44, top - 44};
    f.badge = {f.hero.x - kHeroHalfW + 44, f.hero.y + kHeroHalfH - 28};
    f.skip = {f.hero.x + kHeroHalfW - 82, f.hero.y + kHeroHalfH - 40};
    return f;
}();

const Color kInk{0.12f, 0.11f, 0.17f, 1};
const Color kGrey{0.40f, 0.41f, 0.50f, 1};
const Color kWhite{1, 1, 1, 1};

struct Copy {
    const char* title;
    const char* line;
    const char* action;
};
// Indexed by the creative's number, as the hero pictures are, so the rows must stay in the order
// of both.
constexpr Copy kCopy[HouseAdCard::kCreatives] = {
    {"8 RUNNERS TO UNLOCK", "Pick your favourite in the shop\nand take the street in style.",
     "MEET THE RUNNERS"},
    {"FREE LOOT BOX", "A new box every 12 hours,\nwith coins and runners inside.", "OPEN A BOX"},
    {"STACK UP COINS", "Grab coins on every run and\nspend them in the shop.", "VISIT THE SHOP"},
};

}  // namespace

HouseAdCard::HouseAdCard(World& world, Kind kind, Creative creative)
    : world_(world), kind_(kind), creative_(creative) {
    build();
    // Applies a default State at once, so the buttons, texts and canvas fit are set before the
    // owner's first call to show.
    show({});
}

HouseAdCard::~HouseAdCard() {
    takeDown();
}

void HouseAdCard::takeDown() {
    if (Object* root = root_.get()) {
        // Hidden first, so the card leaves the screen without depending on when destroy takes
        // effect. With the root already gone this is skipped, so a second call finds nothing to
        // do.
        root->setActive(false);
        world_.destroy(*root);
    }
    root_ = nullptr;
    // build appends to these lists, so entries of the old tree left here would be kept beside the
    // new ones after a turn of the screen.
    bobbing_.clear();
    breathing_.clear();
    rising_.clear();
    twinkling_.clear();
    spinning_.clear();
}

bool HouseAdCard::wideScreen() const {
    const Vec2 screen = world_.input().screenSize();
    return screen.x > screen.y;
}

// ---------------------------------------------------------------- building

void HouseAdCard::build() {
    wide_ = wideScreen();
    const Frame& f = wide_ ? kWide : kUpright;
    World& world = world_;
    Object& root = world.createObject(kRootName);
    root.setSurvivesSceneLoad(true);
    root_ = &root;
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortOrder = kSortOrder;
    canvas.referenceResolution = f.reference;
    canvas_ = &canvas;

    // The veil: the game stays in sight, dimmed and held still, behind the card.
    Object& veil = world.createObject("Veil", &root);
    UiRect& vr = veil.addComponent<UiRect>();
    vr.anchorMin = {0, 0};
    vr.anchorMax = {1, 1};
    vr.sizeDelta = {0, 0};
    veil.addComponent<Image>().color = {0.03f, 0.04f, 0.09f, 0.86f};

    // Larger than the body by the shadow's margin on each side, as the picture is painted: 528 x
    // 868 for the upright card. The visible edge then falls on cardSize.
    Object& card = widget(root, "Card", {0, 0}, f.cardSize + Vec2(2 * houseart::kCardMargin));
    card.addComponent<Image>().sprite = f.cardSprite;

    const int theme = static_cast<int>(creative_);
    Image& hero = sprite(card, "Hero", houseart::heroPath(theme), f.hero,
                         {houseart::kHeroWidth, houseart::kHeroHeight});
    // Built before the badge and buttons because later objects are drawn over earlier ones, and
    // those can lie on the picture.
    buildPicture(hero.object());

    // Texts and the call to action under the picture.
    const Copy& copy = kCopy[theme];
    title_ = &label(card, "Title", copy.title, f.title, f.titleSize, 38, kInk);
    title_->bestFit = true;
    title_->minSize = 24;
    title_->maxSize = 40;
    label(card, "Line", copy.line, f.line, f.lineSize, wide_ ? 20 : 22, kGrey, false);
    Image& action = sprite(card, "Action", houseart::kAction, f.action, f.actionSize);
    action_ = &action.object();
    actionLabel_ = &label(action.object(), "Label", copy.action, {0, 3},
                          {f.actionSize.x - 40, f.actionSize.y - 30}, wide_ ? 25 : 28, kWhite);
    Shadow& s = actionLabel_->object().addComponent<Shadow>();
    s.effectColor = {0.05f, 0.30f, 0.12f, 0.6f};
    s.effectDistance = {0, -2};
    label(card, "Brand", "LANE RUNNER  \xC2\xB7  house ad", f.brand, {360, 24}, 15,
          {0.55f, 0.56f, 0.64f, 1}, false);

    // The corner: the "AD" badge, then the close or skip buttons.
    Image& badge = sprite(card, "Badge", houseart::kBadge, f.badge, {64, 32});
    label(badge.object(), "Label", "AD", {0, 0}, {64, 32}, 17, kInk);

    Image& close =
        sprite(card, "Close", houseart::kDisc, f.corner, {56, 56}, {0.05f, 0.05f, 0.10f, 0.55f});
    close_ = &close.object();
    Image& ring = sprite(close.object(), "Ring", houseart::kRing, {0, 0}, {56, 56}, kWhite);
    ring.type = Image::Type::Filled;
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillOrigin = 2;
    ring_ = &ring;
    closeRing_ = &ring.object();
    closeLabel_ = &label(close.object(), "Label", "\xC3\x97", {0, 2}, {56, 56}, 32, kWhite);

    // For other kinds these references stay empty, so skipButton gives an empty rectangle,
    // countdownText an empty string, and show leaves them alone.
    if (kind_ == Kind::Rewarded) {
        Image& skip =
            sprite(card, "Skip", houseart::kPill, f.skip, {132, 48}, {0.05f, 0.05f, 0.10f, 0.55f});
        skip_ = &skip.object();
        label(skip.object(), "Label", "SKIP  \xE2\x80\xBA", {0, 1}, {132, 48}, 19, kWhite);
        // The countdown: a line of text and a bar along the picture's foot.
        Object& row = widget(card, "Countdown", f.hero - Vec2(0, kHeroHalfH - 34), {400, 56});
        countdownRow_ = &row;
        countdown_ = &label(row, "Label", "", {0, 10}, {400, 30}, 20, kWhite);
        Shadow& cs = countdown_->object().addComponent<Shadow>();
        cs.effectColor = {0, 0, 0, 0.45f};
        cs.effectDistance = {0, -2};
        sprite(row, "Track", houseart::kTrack, {0, -16}, {360, 14}, {1, 1, 1, 0.3f});
        Image& bar = sprite(row, "Bar", houseart::kBar, {0, -16}, {360, 14});
        bar.type = Image::Type::Filled;
        bar.fillMethod = Image::FillMethod::Horizontal;
        bar.fillOrigin = 0;
        bar_ = &bar;
    }
}

Object& HouseAdCard::widget(Object& parent, const std::string& name, Vec2 center, Vec2 size) {
    Object& o = world_.createObject(name, &parent);
    UiRect& r = o.addComponent<UiRect>();
    r.anchoredPosition = center;
    r.sizeDelta = size;
    return o;
}

Image& HouseAdCard::sprite(Object& parent, const std::string& name, const std::string& path,
                           Vec2 center, Vec2 size, Color color) {
    Image& img = widget(parent, name, center, size).addComponent<Image>();
    img.sprite = path;
    img.color = color;
    img.raycastTarget = false;
    return img;
}

Text& HouseAdCard::label(Object& parent, const std::string& name, const std::string& text,
                         Vec2 center, Vec2 size, int fontSize, Color color, bool bold) {
    Text& t = widget(parent, name, center, size).addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
    t.font = bold ? "" : "DejaVuSans";
    t.raycastTarget = false;
    return t;
}

void HouseAdCard::buildPicture(Object& hero) {
    const auto moving = [&](std::vector<Moving>& list, Image& img, float phase) {
        UiRect* r = img.object().getComponent<UiRect>();
        // Records the resting place and size as they are now, so it must come after the sprite is
        // laid out. animate works from these values and not from the last frame, so errors cannot
        // build up.
        list.push_back({r, &img, r->anchoredPosition, r->sizeDelta, phase});
    };
    sprite(hero, "Glow", houseart::kGlow, {0, 16}, {400, 400}, {1, 1, 1, 0.55f});
    sun_ = &sprite(hero, "Sun", houseart::sunPath(0), {0, 16}, {400, 400}, {1, 1, 1, 0.5f});

    switch (creative_) {
        case Creative::Runners: {
            // Three of the crew rising from the picture's foot, the middle one in front.
            const float x[3] = {-116, 116, 0};
            const float size[3] = {176, 176, 244};
            const int look[3] = {1, 2, 0};
            const float foot = -houseart::kHeroHeight / 2.0f;
            for (int i = 0; i < 3; ++i) {
                sprite(hero, "Halo" + std::to_string(i), houseart::kDisc,
                       {x[i], foot + size[i] * 0.62f}, Vec2(size[i] * 0.9f), {1, 1, 1, 0.18f});
                Image& r = sprite(hero, "Runner" + std::to_string(i), houseart::runnerPath(look[i]),
                                  {x[i], foot}, Vec2(size[i]));
                // With the pivot at the feet, the position marks the picture's foot and breathing
                // moves the head, not the feet; about the centre, the runners would lift off the
                // edge.
                r.object().getComponent<UiRect>()->pivot = {0.5f, 0};
                moving(breathing_, r, float(i) * 1.9f);
            }
            break;
        }
        case Creative::LootBox: {
            for (int i = 0; i < 4; ++i) {
                Image& c = sprite(hero, "Coin" + std::to_string(i), houseart::kCoin,
                                  {-66 + i * 44.0f, 20}, {52, 52});
                // Made before the chest, so the coins come out from behind it. Phases 0.27 apart
                // spread the four over one flight instead of launching them together.
                moving(rising_, c, float(i) * 0.27f);
            }
            Image& chest = sprite(hero, "Chest", houseart::kChest, {0, -22}, {256, 256});
            moving(bobbing_, chest, 0);
            break;
        }
        case Creative::Shop: {
            const Vec2 stacks[3] = {{-130, -120}, {-72, -132}, {128, -118}};
            const int heights[3] = {5, 3, 6};
            // The coins of a stack are created bottom up, 13 apart. The painted side is 18 high on
            // a picture 128 wide, which at width 96 makes 13.5, so each coin sits on the one below
            // with no gap.
            for (int s = 0; s < 3; ++s)
                for (int i = 0; i < heights[s]; ++i)
                    sprite(hero, "Stack" + std::to_string(s), houseart::kCoinEdge,
                           stacks[s] + Vec2(0, i * 13.0f), {96, 48});
            Image& big = sprite(hero, "BigCoin", houseart::kCoin, {0, 10}, {190, 190});
            moving(spinning_, big, 0);
            break;
        }
    }
    const Vec2 sparkles[5] = {{-150, 118}, {160, 104}, {-192, 10}, {196, -4}, {56, 178}};
    for (int i = 0; i < 5; ++i) {
        Image& s = sprite(hero, "Sparkle" + std::to_string(i), houseart::kSparkle, sparkles[i],
                          Vec2(i % 2 ? 40 : 56));
        moving(twinkling_, s, float(i) * 1.3f);
    }
}

// ---------------------------------------------------------------- each frame

void HouseAdCard::animate(double t) {
    // Each pose is worked out from t alone, with nothing carried over, so a card rebuilt in
    // mid-show goes on from the same pose.
    const float s = static_cast<float>(t);
    // Ten frames a second: t = 1.35 gives 13, and 13 % 6 picks frame 1. t must not be negative, or
    // the remainder could name no frame.
    if (Image* sun = sun_.get())
        sun->sprite = houseart::sunPath(static_cast<int>(t * 10) % houseart::kSunFrames);
    for (Moving& m : bobbing_)
        if (UiRect* r = m.rect.get())
            r->anchoredPosition = m.home + Vec2(0, 7 * std::abs(std::sin(s * 2.6f + m.phase)));
    for (Moving& m : rising_) {
        UiRect* r = m.rect.get();
        Image* img = m.image.get();
        if (!r || !img) continue;
        // A flight lasts 1 / 0.55, about 1.8 seconds, and then starts over.
        const float k = std::fmod(s * 0.55f + m.phase, 1.0f);  // 0..1 along its flight
        const float side = (m.home.x < 0 ? -1.0f : 1.0f) * (20 + std::abs(m.home.x) * 0.8f);
        r->anchoredPosition = m.home + Vec2(side * k, 30 + 100 * k - 30 * k * k);
        // Fades in over the first sixth and out over the last third, so the jump back from k = 1
        // to 0 is not seen.
        img->color.a = std::clamp(std::min(k * 6, (1 - k) * 3), 0.0f, 1.0f);
    }
    for (Moving& m : breathing_)
        if (UiRect* r = m.rect.get())
            r->sizeDelta = m.size * (1 + 0.025f * std::sin(s * 2.4f + m.phase));
    // The width follows the size of the cosine, which looks like a coin turning; the floor of 0.08
    // keeps 15 of the big coin's 190, so it does not vanish edge on.
    for (Moving& m : spinning_)
        if (UiRect* r = m.rect.get())
            r->sizeDelta = {m.size.x * std::max(0.08f, std::abs(std::cos(s * 2.2f))), m.size.y};
    for (Moving& m : twinkling_) {
        UiRect* r = m.rect.get();
        Image* img = m.image.get();
        if (!r || !img) continue;
        const float k = 0.5f + 0.5f * std::sin(s * 3.4f + m.phase);
        img->color.a = 0.25f + 0.75f * k;
        r->sizeDelta = m.size * (0.7f + 0.3f * k);
    }
}

void HouseAdCard::show(const State& state) {
    // A window turned on its side gets the other card.
    if (wideScreen() != wide_ && root_) {
        // Done before everything else in show, so the code below fills the new objects with the
        // same state.
        takeDown();
        build();
    }
    // The smaller of the two ratios to the frame keeps the whole card on the screen.
    if (Canvas* canvas = canvas_.get()) {
        const Vec2 screen = world_.input().screenSize();
        // 0 fits the width, 1 the height. At 720 x 1600 the ratios are 1.33 and 1.67; the width is
        // tighter, so the 480-wide card takes 640 pixels, where fitting the height would need 800.
        canvas->matchWidthOrHeight =
            screen.x / canvas->referenceResolution.x < screen.y / canvas->referenceResolution.y
                ? 0.0f
                : 1.0f;
    }
    animate(state.shownSeconds);

    // The ring shows until closing is allowed; at the same moment the label changes from the
    // seconds left to a cross, the multiplication sign in UTF-8.
    if (Object* ring = closeRing_.get()) ring->setActive(!state.canClose);
    if (Image* ring = ring_.get()) ring->setFillAmount(static_cast<float>(state.closeProgress));
    if (Text* t = closeLabel_.get())
        t->text = state.canClose ? "\xC3\x97" : std::to_string(state.secondsLeft);
    if (kind_ == Kind::Rewarded) {
        // On a rewarded card the two buttons take turns by rewardEarned, not by canClose, so one
        // hides as the other appears.
        if (Object* close = close_.get()) close->setActive(state.rewardEarned);
        if (Object* skip = skip_.get()) skip->setActive(!state.rewardEarned);
        if (Image* bar = bar_.get()) bar->setFillAmount(static_cast<float>(state.rewardProgress));
        if (Text* t = countdown_.get())
            t->text = state.rewardEarned ? "Reward earned!"
                                         : "Reward in " + std::to_string(state.secondsLeft) + " s";
        if (Text* t = actionLabel_.get())
            t->text = state.rewardEarned ? "CLAIM REWARD" : kCopy[int(creative_)].action;
    }
}

// ---------------------------------------------------------------- what tests and the service read

ScreenRect HouseAdCard::rectIfShown(const Ref<Object>& o) const {
    const Object* obj = o.get();
    // A button that is gone, hidden or under a hidden parent gives an empty rectangle, so a caller
    // testing a press against it does not hit a button the player cannot see.
    if (!obj || !obj->activeInHierarchy()) return {};
    return widgetRectOf(*obj);
}

ScreenRect HouseAdCard::closeButton() const {
    return rectIfShown(close_);
}
ScreenRect HouseAdCard::skipButton() const {
    return rectIfShown(skip_);
}
ScreenRect HouseAdCard::actionButton() const {
    return rectIfShown(action_);
}

std::string HouseAdCard::title() const {
    // A copy, empty when the text object no longer exists.
    const Text* t = title_.get();
    return t ? t->text : std::string();
}
std::string HouseAdCard::countdownText() const {
    const Text* t = countdown_.get();
    return t ? t->text : std::string();
}

}  // namespace engine
