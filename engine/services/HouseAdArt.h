#pragma once
// The pictures of the house-ad cards, painted in code and kept in the world's
// assets under "ads/house/" (no file is read), so the cards look the same on
// every machine and nothing is shipped for them. Shapes are signed distance fields
// with a one-pixel soft edge, so every picture is anti-aliased.
//
// Backgrounds and buttons are painted at the size they are shown on a
// 540 x 960 screen; small round things (discs, coins, sparkles) are painted
// larger and scaled down. Painting them all takes about 0.1 s (measured on
// the optimised build), so the service paints them on a thread of its own
// as it starts, and keeps them in the assets when the first card opens.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Assets;

namespace houseart {

// Sprite paths, each a picture under ads/house/.
inline constexpr const char* kDisc = "ads/house/Disc.png";          // white disc
inline constexpr const char* kRing = "ads/house/Ring.png";          // white ring
inline constexpr const char* kGlow = "ads/house/Glow.png";          // white soft glow
inline constexpr const char* kSparkle = "ads/house/Sparkle.png";    // four-point star
inline constexpr const char* kCoin = "ads/house/Coin.png";          // a gold coin, face on
inline constexpr const char* kCoinEdge = "ads/house/CoinEdge.png";  // a coin lying flat
inline constexpr const char* kChest = "ads/house/Chest.png";        // the loot box
inline constexpr const char* kCard = "ads/house/Card.png";          // the card with its shadow
inline constexpr const char* kCardWide = "ads/house/CardWide.png";  // the same, sideways
inline constexpr const char* kAction = "ads/house/Action.png";      // the call-to-action button
inline constexpr const char* kPill = "ads/house/Pill.png";          // a dark translucent pill
inline constexpr const char* kBadge = "ads/house/Badge.png";        // the "AD" badge
inline constexpr const char* kTrack = "ads/house/Track.png";        // the countdown's bar
inline constexpr const char* kBar = "ads/house/Bar.png";            // its filling
inline constexpr int kSunFrames = 6;                                // a ray's turn, in frames
inline constexpr int kRunners = 3;

// Sizes the backgrounds are painted for, in widget units (pixels at 540 x 960).
inline constexpr int kCardWidth = 480, kCardHeight = 820, kCardMargin = 24;
inline constexpr int kWideCardWidth = 880, kWideCardHeight = 460;
inline constexpr int kHeroWidth = 448, kHeroHeight = 420;
inline constexpr int kActionWidth = 400, kActionHeight = 92;

// The hero background of a theme (0..2), the sunburst's frame (0..kSunFrames-1)
// and a runner's bust (0..kRunners-1).
std::string heroPath(int theme);
std::string sunPath(int frame);
std::string runnerPath(int runner);

// A painted picture: RGBA8, rows top to bottom, and its sprite path.
struct Picture {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
// Paints every picture. Touches nothing shared: safe on any thread.
std::vector<Picture> paintAll();
// Keeps them in `assets` under their paths (on the main thread).
void keep(Assets& assets, std::vector<Picture> pictures);

}  // namespace houseart
}  // namespace engine
