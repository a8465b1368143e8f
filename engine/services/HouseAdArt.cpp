/*
 * Paints the house-ad pictures in memory and hands the finished pixels to the asset store. A shape
 * is a function giving a point's distance to its edge; Paint turns that distance into coverage and
 * lays a colour over what is already there. The picture functions therefore paint from back to
 * front, and the order of their calls is the stacking order. paintAll runs them in turn and pairs
 * each result, as 8-bit pixels, with its sprite path; keep alone touches the assets.
 */
#include "engine/services/HouseAdArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"

namespace engine::houseart {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba mix(Rgba x, Rgba y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
Rgba withAlpha(Rgba c, float a) {
    c.a = a;
    return c;
}

// Shapes, in pixels with y down. Distances are negative inside.
float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
float roundBox(Vec2 p, Vec2 lo, Vec2 hi, float r) {
    const Vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // abs folds the box into one quadrant, and adding r moves the reference corner in to the
    // centre of the corner's arc; the final - r moves the edge back out. For a box 0..100 with r =
    // 20, the point (110, 50) gives q = (30, -30) and so 30 + 0 - 20 = 10.
    const Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float box(Vec2 p, Vec2 lo, Vec2 hi) {
    return roundBox(p, lo, hi, 0);
}
float ellipse(Vec2 p, Vec2 c, Vec2 radii) {
    // Scaling by the smaller radius is exact along the short axis and understates elsewhere, which
    // shade allows. With radii 104 and 14, a point 10 beyond the long end reads about 1.3, so the
    // edge is softer there.
    return (glm::length((p - c) / radii) - 1) * std::min(radii.x, radii.y);
}

// A picture being painted: straight-alpha colour, composited "over".
class Paint {
public:
    Paint(int width, int height) : w_(width), h_(height), px_(size_t(width) * height) {
        // Empty pixels must have zero alpha, or the default opaque black would fill the
        // background.
        for (Rgba& p : px_) p.a = 0;
    }

    // Covers the shape, with a soft edge a pixel wide, in a colour per point.
    // `shape` must never overstate the distance to its edge: tiles it puts
    // clear of the edge are skipped, or covered without asking it per pixel.
    template <class Shape, class Shade>
    void shade(Shape shape, Shade colour) {
        constexpr int kTile = 8;
        // Half a tile's diagonal, 5.66 pixels, plus the half pixel the soft edge reaches out. A
        // tile whose centre is farther than this from the edge cannot contain a partly covered
        // pixel.
        constexpr float kReach = kTile * 0.7072f + 0.5f;
        for (int ty = 0; ty < h_; ty += kTile)
            for (int tx = 0; tx < w_; tx += kTile) {
                const float d = shape(Vec2(tx + kTile / 2.0f, ty + kTile / 2.0f));
                if (d > kReach) continue;
                const bool inside = d < -kReach;
                for (int y = ty; y < std::min(ty + kTile, h_); ++y)
                    for (int x = tx; x < std::min(tx + kTile, w_); ++x) {
                        const Vec2 p(x + 0.5f, y + 0.5f);
                        // Half coverage falls on the edge itself, full coverage half a pixel
                        // inside and none half a pixel outside; a pixel centre 0.2 inside gets
                        // 0.7.
                        const float coverage =
                            inside ? 1.0f : std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                        if (coverage > 0) over(x, y, colour(p), coverage);
                    }
            }
    }
    template <class Shape>
    void fill(Shape shape, Rgba c) {
        shade(shape, [c](Vec2) { return c; });
    }
    // A vertical gradient from `top` at y0 to `bottom` at y1.
    template <class Shape>
    void fill(Shape shape, Rgba top, Rgba bottom, float y0, float y1) {
        // y0 and y1 must differ, as their difference is the divisor. Points above y0 or below y1
        // keep the end colours because mix clamps.
        shade(shape, [=](Vec2 p) { return mix(top, bottom, (p.y - y0) / (y1 - y0)); });
    }
    // Covers the points where `inside` holds, sampled 4 x 4 a pixel.
    template <class Inside>
    void fillInside(Inside inside, Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside({x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4});
                if (hits) over(x, y, c, hits / 16.0f);
            }
    }

    Picture picture(std::string path) const {
        std::vector<uint8_t> rgba(px_.size() * 4);
        const auto byte = [](float v) {
            return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
        };
        for (size_t i = 0; i < px_.size(); ++i) {
            rgba[i * 4] = byte(px_[i].r);
            rgba[i * 4 + 1] = byte(px_[i].g);
            rgba[i * 4 + 2] = byte(px_[i].b);
            rgba[i * 4 + 3] = byte(px_[i].a);
        }
        return {std::move(path), w_, h_, std::move(rgba)};
    }

private:
    void over(int x, int y, Rgba c, float coverage) {
        Rgba& d = px_[size_t(y) * w_ + x];
        const float a = c.a * coverage;
        if (a >= 1 || d.a <= 0) {
            d = c;
            d.a = a;
            return;
        }
        // Each colour counts by the share of the final alpha it supplies. Half-opaque over
        // half-opaque gives out = 0.75, two thirds of it from the new colour and one third from
        // the old.
        const float out = a + d.a * (1 - a);
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// Distance to a polygon's outline, negative inside (even-odd).
float polygon(Vec2 p, const std::vector<Vec2>& poly) {
    float nearest = 1e9f;
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        const Vec2 e = b - a, w = p - a;
        // The clamp keeps the nearest point on the segment instead of its endless line.
        // Neighbouring points of the polygon must differ, because dot(e, e) is the divisor.
        const Vec2 off = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::dot(off, off));
        // Counts the edges crossed by a ray running right from p; an odd count means inside. The
        // first test passes only for ends on opposite sides of p.y, so e.y is not zero in the
        // division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < e.x * (p.y - a.y) / e.y + a.x) in = !in;
    }
    return in ? -std::sqrt(nearest) : std::sqrt(nearest);
}

std::vector<Vec2> star(Vec2 c, float outer, float inner, int points, float turn = 0) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starting at -pi/2 puts the first tip straight up, as y runs down. Five points give ten
        // corners 36 degrees apart, the even ones on the outer radius and the odd ones on the
        // inner.
        const float a = turn - kPi / 2 + i * kPi / points;
        const float r = i % 2 ? inner : outer;
        v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk{0.12f, 0.11f, 0.17f, 1};
const Rgba kGoldDark{0.76f, 0.47f, 0.07f, 1};
const Rgba kGold{1.0f, 0.80f, 0.22f, 1};
const Rgba kGoldLight{1.0f, 0.93f, 0.58f, 1};

struct Theme {
    Rgba top, bottom;
};
// The index becomes the number in the hero's path, and the card takes that number from its
// creative, so this order must match the card's creatives and their texts.
constexpr std::array<Theme, 3> kThemes{{
    {{0.29f, 0.20f, 0.74f, 1}, {0.86f, 0.31f, 0.62f, 1}},  // runners: violet to pink
    {{0.04f, 0.30f, 0.52f, 1}, {0.09f, 0.68f, 0.70f, 1}},  // loot box: deep sea to teal
    {{0.95f, 0.38f, 0.13f, 1}, {1.00f, 0.74f, 0.26f, 1}},  // shop: orange to amber
}};

struct Runner {
    Rgba skin, hair, shirt, band;
};
constexpr std::array<Runner, kRunners> kRunnerLooks{{
    {{0.96f, 0.78f, 0.62f, 1},
     {0.28f, 0.17f, 0.10f, 1},
     {0.93f, 0.27f, 0.24f, 1},
     {1, 0.84f, 0.2f, 1}},
    {{0.72f, 0.50f, 0.35f, 1}, {0.10f, 0.08f, 0.09f, 1}, {0.18f, 0.52f, 0.95f, 1}, {1, 1, 1, 1}},
    {{0.99f, 0.86f, 0.75f, 1},
     {0.97f, 0.70f, 0.18f, 1},
     {0.26f, 0.78f, 0.40f, 1},
     {0.95f, 0.3f, 0.56f, 1}},
}};

// ---------------------------------------------------------------- the pictures

Paint card(int width, int height) {
    // The margin makes room for the shadow: a 480 x 820 card becomes a 528 x 868 picture, and
    // whoever shows it must size the widget with the same margin.
    const int w = width + 2 * kCardMargin, h = height + 2 * kCardMargin;
    Paint p(w, h);
    const Vec2 lo(kCardMargin), hi(w - kCardMargin, h - kCardMargin);
    // A soft shadow, a little below the card.
    // (Not under the card itself, which covers it.)
    p.shade(
        [&](Vec2 q) {
            // The card's outline moved 8 down and grown by 14 reaches 22 below the card, within
            // the margin of 24. The second term cuts out the card but leaves 2 pixels of overlap,
            // so no gap shows through its soft edge.
            return std::max(roundBox(q - Vec2(0, 8), lo, hi, 28) - 14,
                            -roundBox(q, lo, hi, 28) - 2);
        },
        [&](Vec2 q) {
            const float d = roundBox(q - Vec2(0, 8), lo, hi, 28);
            return Rgba{0, 0, 0, 0.38f * std::clamp(1 - (d + 4) / 18, 0.0f, 1.0f)};
        });
    p.fill([&](Vec2 q) { return roundBox(q, lo, hi, 28); }, Rgba{1.0f, 0.99f, 0.97f, 1},
           Rgba{0.94f, 0.94f, 0.97f, 1}, lo.y, hi.y);
    return p;
}

Paint hero(const Theme& t) {
    Paint p(kHeroWidth, kHeroHeight);
    const Vec2 lo(0), hi(kHeroWidth, kHeroHeight);
    const auto shape = [&](Vec2 q) { return roundBox(q, lo, hi, 20); };
    // The theme's gradient, faint diagonal stripes, a light behind where the
    // picture stands and a darker floor for it to stand on, in one pass.
    const Vec2 light(kHeroWidth / 2.0f, kHeroHeight * 0.45f),
        reach(kHeroWidth * 0.55f, kHeroHeight * 0.5f);
    p.shade(shape, [&](Vec2 q) {
        Rgba c = mix(t.top, t.bottom, q.y / kHeroHeight);
        // Points with equal x + y lie on one diagonal. The sum repeats every 48 with a band 18
        // wide centred on 24, and 0.7071 turns it into pixels across the stripe. A sum of 24 gives
        // 1, 33 gives 0.5 and 0 gives 0.
        const float stripe = std::clamp(
            0.5f - (std::abs(std::fmod(q.x + q.y, 48.0f) - 24) - 9) * 0.7071f, 0.0f, 1.0f);
        c = mix(c, kWhite, 0.06f * stripe);
        c = mix(c, kWhite, 0.28f * std::clamp(1 - glm::length((q - light) / reach), 0.0f, 1.0f));
        if (q.y > kHeroHeight * 0.86f) c = mix(c, kInk, 0.12f);
        c.a = 1;
        return c;
    });
    return p;
}

Paint sun(int frame) {
    constexpr int kSize = 256, kRays = 16;
    Paint p(kSize, kSize);
    const Vec2 c(kSize / 2.0f);
    // Sixteen rays repeat every 22.5 degrees and each frame turns by a sixth of that, 3.75, so the
    // frame after the last would equal frame 0 and the loop has no jump.
    const float period = 2 * kPi / kRays, turn = period * frame / kSunFrames;
    p.shade([&](Vec2 q) { return circle(q, c, kSize / 2.0f - 2); },
            [&](Vec2 q) {
                const Vec2 d = q - c;
                const float r = glm::length(d);
                float a = std::atan2(d.y, d.x) + turn;
                a = std::fmod(a + 4 * kPi, period) / period;  // 0..1 across a ray and its gap
                // Soft ray edges about a pixel wide at any radius.
                const float edge = std::max(r * period, 1.0f);
                // edge turns the fraction a into pixels along the circle at this radius. The ray
                // is the first half of a: with edge = 20, a = 0.25 gives 1, a = 0.5 gives 0.5 and
                // a = 0.75 gives 0.
                const float in =
                    std::clamp((0.25f - std::abs(a - 0.25f)) * edge + 0.5f, 0.0f, 1.0f);
                const float fade = std::clamp(1 - r / (kSize / 2.0f), 0.0f, 1.0f);
                return Rgba{1, 1, 1, in * 0.55f * std::sqrt(fade)};
            });
    return p;
}

Paint disc() {
    Paint p(128, 128);
    p.fill([](Vec2 q) { return circle(q, Vec2(64), 62); }, kWhite);
    return p;
}

Paint ring() {
    Paint p(128, 128);
    // A band 6 to either side of radius 56, from 50 to 62; its outer edge equals the disc's, so
    // the two line up when drawn at the same size.
    p.fill([](Vec2 q) { return std::abs(circle(q, Vec2(64), 56)) - 6; }, kWhite);
    return p;
}

Paint glow() {
    Paint p(128, 128);
    p.shade([](Vec2 q) { return circle(q, Vec2(64), 64); },
            [](Vec2 q) {
                const float t = std::clamp(1 - glm::length(q - Vec2(64)) / 64, 0.0f, 1.0f);
                return Rgba{1, 1, 1, t * t};
            });
    return p;
}

Paint sparkle() {
    Paint p(64, 64);
    const Vec2 c(32);
    p.shade([&](Vec2 q) { return circle(q, c, 14); },
            [&](Vec2 q) {
                const float t = std::clamp(1 - glm::length(q - c) / 14, 0.0f, 1.0f);
                return Rgba{1, 1, 1, 0.6f * t * t};
            });
    p.fillInside(
        [&](Vec2 q) {
            const Vec2 d = glm::abs(q - c);
            // Four tips 30 from the centre, with sides curving in to (7.5, 7.5) on the diagonals.
            // This sum is no distance, hence fillInside and not fill.
            return std::sqrt(d.x) + std::sqrt(d.y) < std::sqrt(30.0f);
        },
        kWhite);
    return p;
}

void coinFace(Paint& p, Vec2 c, float r) {
    p.fill([&](Vec2 q) { return circle(q, c, r); }, kGoldDark);
    p.fill([&](Vec2 q) { return circle(q, c, r * 0.86f); }, kGold, Rgba{0.97f, 0.64f, 0.12f, 1},
           c.y - r, c.y + r);
    p.fill([&](Vec2 q) { return std::abs(circle(q, c, r * 0.72f)) - r * 0.035f; },
           withAlpha(kGoldDark, 0.8f));
    const std::vector<Vec2> s = star(c, r * 0.46f, r * 0.2f, 5);
    p.fill([&](Vec2 q) { return polygon(q - Vec2(0, r * 0.04f), s); }, withAlpha(kGoldDark, 0.7f));
    p.fill([&](Vec2 q) { return polygon(q, s); }, kGoldLight);
    // The shine across its upper left.
    p.fill(
        [&](Vec2 q) {
            // The larger of two distances is the overlap of the shapes, so the shine stays off the
            // dark rim.
            return std::max(circle(q, c, r * 0.86f), circle(q, c - Vec2(r * 0.45f), r * 0.7f));
        },
        withAlpha(kWhite, 0.25f));
}

Paint coin() {
    Paint p(128, 128);
    coinFace(p, Vec2(64), 60);
    return p;
}

Paint coinEdge() {
    Paint p(128, 64);
    const Vec2 radii(60, 20);
    p.fill(
        [&](Vec2 q) {
            // The smaller of two distances joins the shapes: the lower ellipse and the box make
            // the coin's side, 18 tall, and the top ellipse then covers the box's upper edge.
            return std::min(ellipse(q, {64, 40}, radii), box(q, {4, 22}, {124, 40}));
        },
        kGoldDark);
    p.fill(
        [&](Vec2 q) {
            return ellipse(q, {64, 22}, radii);
        },
        kGold, Rgba{0.97f, 0.66f, 0.14f, 1}, 2, 42);
    p.fill(
        [&](Vec2 q) {
            return std::abs(ellipse(q, {64, 22}, radii * 0.72f)) - 2;
        },
        withAlpha(kGoldDark, 0.6f));
    return p;
}

Paint chest() {
    Paint p(256, 256);
    const Rgba wood{0.66f, 0.38f, 0.17f, 1}, woodDark{0.44f, 0.24f, 0.10f, 1};
    p.fill([](Vec2 q) { return ellipse(q, {128, 232}, {104, 14}); }, withAlpha(kInk, 0.3f));
    // The box, its planks, the lid.
    p.fill([](Vec2 q) { return roundBox(q, {30, 118}, {226, 228}, 12); }, wood, woodDark, 118, 228);
    for (float y : {156.0f, 192.0f})
        p.fill([y](Vec2 q) { return box(q, {30, y}, {226, y + 3}); }, withAlpha(woodDark, 0.7f));
    p.fill(
        [](Vec2 q) {
            return roundBox(q, {24, 58}, {232, 128}, 30);
        },
        Rgba{0.78f, 0.48f, 0.22f, 1}, wood, 58, 128);
    p.fill(
        [](Vec2 q) {
            return std::max(roundBox(q, {24, 58}, {232, 128}, 30), q.y - 76);
        },
        withAlpha(kWhite, 0.16f));
    // The gold: straps, the seam, the lock.
    for (float x : {54.0f, 180.0f}) {
        p.fill(
            [x](Vec2 q) {
                return roundBox(q, {x, 58}, {x + 22, 228}, 3);
            },
            kGoldLight, kGoldDark, 58, 228);
    }
    p.fill([](Vec2 q) { return box(q, {24, 116}, {232, 134}); }, kGold, kGoldDark, 116, 134);
    p.fill(
        [](Vec2 q) {
            return box(q, {30, 134}, {226, 137});
        },
        withAlpha(Rgba{1, 0.96f, 0.6f, 1}, 0.9f));
    p.fill(
        [](Vec2 q) {
            return roundBox(q, {106, 106}, {150, 160}, 9);
        },
        kGoldLight, kGoldDark, 106, 160);
    p.fill(
        [](Vec2 q) {
            return std::min(circle(q, {128, 126}, 6), box(q, {125, 126}, {131, 144}));
        },
        kInk);
    return p;
}

Paint runner(const Runner& r) {
    Paint p(256, 256);
    const auto darker = [](Rgba c, float f) { return Rgba{c.r * f, c.g * f, c.b * f, c.a}; };
    // Shoulders, collar and neck.
    p.fill(
        [](Vec2 q) {
            // The box runs on to y = 320, past the 256 of the picture, so its lower corners fall
            // outside and the shirt ends flush with the foot.
            return roundBox(q, {40, 172}, {216, 320}, 64);
        },
        r.shirt, darker(r.shirt, 0.7f), 172, 256);
    p.fill([](Vec2 q) { return box(q, {40, 222}, {216, 238}); }, withAlpha(r.band, 0.9f));
    p.fill([](Vec2 q) { return roundBox(q, {108, 140}, {148, 186}, 12); }, darker(r.skin, 0.85f));
    // Head, ears, hair, headband.
    for (float x : {74.0f, 182.0f})
        p.fill([x](Vec2 q) { return circle(q, {x, 112}, 13); }, darker(r.skin, 0.9f));
    p.fill([](Vec2 q) { return circle(q, {128, 108}, 56); }, r.skin);
    p.fill([](Vec2 q) { return std::max(circle(q, {128, 100}, 60), q.y - 92); }, r.hair);
    p.fill([](Vec2 q) { return circle(q, {150, 56}, 20); }, r.hair);
    p.fill(
        [](Vec2 q) {
            // Radius 57 against the head's 56 lets the band stand out by a pixel; the second term
            // keeps the strip from y = 77 to 91. Painted after the hair to lie on top.
            return std::max(circle(q, {128, 108}, 57), std::abs(q.y - 84) - 7);
        },
        r.band);
    // The face: eyes with a glint, cheeks, a grin.
    for (float x : {106.0f, 150.0f}) {
        p.fill([x](Vec2 q) { return ellipse(q, {x, 118}, {7, 10}); }, kInk);
        p.fill([x](Vec2 q) { return circle(q, {x + 2.5f, 114}, 2.6f); }, kWhite);
        p.fill(
            [x](Vec2 q) {
                return circle(q, {x + (x < 128 ? -10 : 10), 138}, 10);
            },
            Rgba{0.95f, 0.45f, 0.45f, 0.28f});
    }
    p.fill(
        [](Vec2 q) {
            return std::max(std::abs(circle(q, {128, 126}, 20)) - 3.5f, 138 - q.y);
        },
        kInk);
    return p;
}

// A stadium of a given size: round ends, an optional darker lip below.
Paint pill(int w, int h, Rgba top, Rgba bottom, float lip) {
    Paint p(w, h);
    // The lip takes its height out of h, so button and lip are equal shapes, one set lower. The
    // 400 x 92 action button with a lip of 8 has bodies 84 high and r = 42.
    const float r = (h - lip) / 2;
    if (lip > 0)
        p.fill(
            [&](Vec2 q) {
                return roundBox(q, {0, lip}, {float(w), float(h)}, r);
            },
            mix(bottom, kInk, 0.35f));
    p.fill(
        [&](Vec2 q) {
            return roundBox(q, {0, 0}, {float(w), h - lip}, r);
        },
        top, bottom, 0, h - lip);
    if (lip > 0)
        p.fill(
            [&](Vec2 q) {
                return roundBox(q, {r * 0.6f, 4}, {w - r * 0.6f, (h - lip) * 0.42f}, r * 0.5f);
            },
            withAlpha(kWhite, 0.22f));
    return p;
}

}  // namespace

// The painting and the card both build their paths here, which keeps the names in step. The number
// is not checked against the range that is painted.
std::string heroPath(int theme) {
    return "ads/house/Hero" + std::to_string(theme) + ".png";
}
std::string sunPath(int frame) {
    return "ads/house/Sun" + std::to_string(frame) + ".png";
}
std::string runnerPath(int runner) {
    return "ads/house/Runner" + std::to_string(runner) + ".png";
}

std::vector<Picture> paintAll() {
    std::vector<Picture> out;
    const auto put = [&](std::string path, const Paint& p) {
        out.push_back(p.picture(std::move(path)));
    };
    put(kCard, card(kCardWidth, kCardHeight));
    put(kCardWide, card(kWideCardWidth, kWideCardHeight));
    for (int t = 0; t < int(kThemes.size()); ++t) put(heroPath(t), hero(kThemes[size_t(t)]));
    for (int f = 0; f < kSunFrames; ++f) put(sunPath(f), sun(f));
    for (int r = 0; r < kRunners; ++r) put(runnerPath(r), runner(kRunnerLooks[size_t(r)]));
    put(kDisc, disc());
    put(kRing, ring());
    put(kGlow, glow());
    put(kSparkle, sparkle());
    put(kCoin, coin());
    put(kCoinEdge, coinEdge());
    put(kChest, chest());
    put(kAction,
        pill(kActionWidth, kActionHeight, {0.36f, 0.88f, 0.44f, 1}, {0.13f, 0.66f, 0.29f, 1}, 8));
    // Plain white, as are the disc, ring and track, so that the card can colour them through the
    // Image it shows them with.
    put(kPill, pill(150, 56, kWhite, kWhite, 0));
    put(kBadge, pill(64, 32, {1.0f, 0.86f, 0.25f, 1}, {0.98f, 0.72f, 0.14f, 1}, 0));
    put(kTrack, pill(360, 16, kWhite, kWhite, 0));
    put(kBar, pill(360, 16, kGoldLight, kGold, 0));
    return out;
}

void keep(Assets& assets, std::vector<Picture> pictures) {
    // Each picture's pixels are moved out, so the list is used up; passing it in with std::move
    // spares a copy of them all.
    for (Picture& p : pictures)
        assets.put<TextureImage>(p.path,
                                 TextureImage::fromPixels(p.width, p.height, std::move(p.rgba)));
}

}  // namespace engine::houseart
