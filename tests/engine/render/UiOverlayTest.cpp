// Drawing the widgets: the shipped fonts (metrics, kerning, UTF-8, atlases),
// text layout in a rect and fill geometry without a GPU, then a small canvas
// drawn over the 3D view on an offscreen desktop 3.3 core and ES 3.0 context
// (the test main sets SDL_VIDEODRIVER), checked by region. The pictures are
// written under the build folder to be looked at.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Screenshot.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiOverlay.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "support/GlTarget.h"
#include "support/RequireGl.h"

using namespace engine;

namespace {

// The root against which asset names such as fonts/DejaVuSans.ttf are resolved. The test with a
// font cut short also opens a file under it directly, without going through Assets.
const std::string kAssets = std::string(LR_SOURCE_DIR) + "/assets";

// The two shipped fonts, read once for the whole suite.
class ShippedFonts : public ::testing::Test {
protected:
    // The Assets object ends with this function while the fonts live on in static pointers, so a
    // Font has to keep whatever it needs from its file. release() takes them out of their owning
    // pointers, which leaves the deleting to TearDownTestSuite.
    static void SetUpTestSuite() {
        Assets assets(kAssets);
        bold_ = Font::loadAsset(assets, "fonts/DejaVuSans-Bold.ttf").release();
        regular_ = Font::loadAsset(assets, "fonts/DejaVuSans.ttf").release();
    }
    static void TearDownTestSuite() {
        delete bold_;
        delete regular_;
        bold_ = regular_ = nullptr;
    }
    // Handed out as non-const because asking for an atlas changes the font. The font is shared by
    // the tests of the suite, so an atlas made in one is still there in the next; a test that asks
    // for one drops it again at its end.
    static Font& bold() { return *bold_; }
    static Font& regular() { return *regular_; }
    // Looks the character up in the bold face. A glyph index belongs to the font it came from, so
    // pass the result to bold() or its atlases and not to regular().
    int glyph(char32_t c) const { return bold_->glyphIndex(c); }

private:
    static Font* bold_;
    static Font* regular_;
};
Font* ShippedFonts::bold_ = nullptr;
Font* ShippedFonts::regular_ = nullptr;

// nextCodepoint moves i forward itself, which is why the loop has no step of its own. It ends
// because a bad byte is consumed too: "a\xC3" gives 'a', then the replacement character, and i is
// at the end.
std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) out.push_back(nextCodepoint(s, i));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- fonts

TEST(Utf8, DecodesCodePointsAndReplacesEachBadByte) {
    constexpr char32_t bad = 0xFFFD;
    // The stray continuation byte is written as two literals because a hex escape takes as many
    // hex digits as follow, and the A after \x80 would be read as one of them. In the last case E2
    // asks for two continuation bytes but 0x28 is none, so E2 alone is replaced, '(' is decoded as
    // itself and A1 is left as a stray.
    const struct {
        const char* text;
        std::vector<char32_t> expected;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},              // é, two bytes
        {"\xE2\x82\xACx", {0x20AC, 'x'}},  // €, three bytes
        {"\xF0\x9F\x98\x80", {0x1F600}},   // an emoji, four bytes
        {"a\xC3", {'a', bad}},             // cut off at the end
        {"\x80"
         "A",
         {bad, 'A'}},                                // a stray continuation byte
        {"\xC0\xAF", {bad, bad}},                    // an overlong '/'
        {"\xED\xA0\x80", {bad, bad, bad}},           // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", {bad, bad, bad, bad}},  // past U+10FFFF
        {"\xE2\x28\xA1", {bad, '(', bad}},           // a broken sequence resumes at once
    };
    // The text goes in as a C string, so its length is found from the terminating zero and a case
    // cannot hold a zero byte.
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.expected) << c.text;
}

TEST_F(ShippedFonts, WiderStringsMeasureWiderAndSizesScaleLinearly) {
    const struct {
        const char* narrow;
        const char* wide;
    } pairs[] = {
        {"iii", "WWW"}, {"GAME", "GAME OVER"}, {"1234", "12345"}, {"e", "\xC3\xA9\xC3\xA9"}};
    for (const auto& p : pairs)
        EXPECT_LT(bold().lineWidth(p.narrow, 40), bold().lineWidth(p.wide, 40))
            << p.narrow << " vs " << p.wide;
    // The tolerance of a hundredth of a pixel leaves no room for rounding each advance to whole
    // pixels: nine characters rounded at 40 and then doubled would drift from the width at 80.
    EXPECT_NEAR(bold().lineWidth("GAME OVER", 80), 2 * bold().lineWidth("GAME OVER", 40), 0.01f);
    EXPECT_GT(bold().lineWidth("GAME OVER", 40), regular().lineWidth("GAME OVER", 40))
        << "the bold face is the wider";
    // The second line is much the wider, so the check would fail both if the measure ran on past
    // the break and if it took the widest line.
    EXPECT_EQ(bold().lineWidth("AB\nWWWWWW", 40), bold().lineWidth("AB", 40))
        << "a line break ends the measure";

    // Vertical metrics: the em box sits across the baseline.
    EXPECT_NEAR(bold().ascent(100), 92.8f, 0.5f);
    EXPECT_NEAR(bold().descent(100), -23.6f, 0.5f);
    // Descent is negative, being below the baseline with y up, so the subtraction adds the two:
    // 92.8 + 23.6 is about 116.4 pixels at size 100. The line height matches that, with no further
    // gap between lines.
    EXPECT_NEAR(bold().lineHeight(100), bold().ascent(100) - bold().descent(100), 0.5f);
}

TEST_F(ShippedFonts, KerningPairsSitCloser) {
    for (const char* pair : {"AV", "To", "LT", "Ty"}) {
        // char may be signed, and a negative one widened straight to char32_t would become a huge
        // code point. Going through unsigned char keeps the value in 0 to 255.
        const int a = glyph(static_cast<unsigned char>(pair[0]));
        const int b = glyph(static_cast<unsigned char>(pair[1]));
        const float kern = bold().kerning(a, b, 40);
        EXPECT_LT(kern, -1.0f) << pair;
        // Ties the three measures together: a line's width is the sum of its advances plus the
        // kerning between neighbours. Layout relies on the same sum when it places pens, so the
        // two must not part ways.
        EXPECT_NEAR(bold().lineWidth(pair, 40),
                    bold().advance(a, 40) + bold().advance(b, 40) + kern, 1e-3f)
            << pair;
    }
    EXPECT_EQ(bold().kerning(glyph('H'), glyph('H'), 40), 0);
}

TEST_F(ShippedFonts, MultiByteCharactersHaveTheirOwnGlyphs) {
    // In TrueType fonts glyph 0 is the missing-glyph shape, so an index other than 0 means the
    // face really has the character.
    EXPECT_NE(glyph(0xE9), 0);    // é
    EXPECT_NE(glyph(0x20AC), 0);  // €
    EXPECT_NE(glyph(0xE9), glyph('e'));
    EXPECT_EQ(glyph(0x4F60), 0) << "no CJK in DejaVu: the missing-glyph box";
    EXPECT_FLOAT_EQ(bold().lineWidth("\xE2\x82\xAC", 40), bold().advance(glyph(0x20AC), 40))
        << "three bytes, one glyph";
    EXPECT_GT(bold().glyphBox(glyph(0xE9), 40).top, bold().glyphBox(glyph('e'), 40).top)
        << "the accent stands above the e";
}

TEST(FontFiles, BadFilesAreRefusedNamingTheFile) {
    Assets assets(kAssets);
    // Runs one load and turns its outcome into text that can be compared. A ContentError gives its
    // message, no error gives a word that matches none of the expected messages, and an exception
    // of another type passes through and fails the test.
    const auto fault = [&](auto load) -> std::string {
        try {
            load();
        } catch (const ContentError& e) {
            return e.what();
        }
        return "(loaded)";
    };
    EXPECT_EQ(fault([&] { Font::loadAsset(assets, "fonts/Nope.ttf"); }),
              "fonts/Nope.ttf: /: cannot read the font file");
    // Twelve bytes is as long as the header that opens a TrueType file, so this input has the
    // length of a header but not its signature.
    EXPECT_EQ(fault([] {
                  Font::fromBytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
                                  "fonts/Text.ttf");
              }),
              "fonts/Text.ttf: /: not a TrueType or OpenType font");
    // No bytes at all must be refused with the same message, before the signature is read from an
    // empty buffer.
    EXPECT_EQ(fault([] { Font::fromBytes({}, "fonts/Empty.ttf"); }),
              "fonts/Empty.ttf: /: not a TrueType or OpenType font");
    // A real font cut short: its tables point past the end.
    std::ifstream in(kAssets + "/fonts/DejaVuSans.ttf", std::ios::binary);
    // The first 4096 bytes still carry a valid signature, so this input passes the check that
    // stopped the two before it and is refused later, with a different message.
    std::vector<uint8_t> head(4096);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(fault([&] { Font::fromBytes(head, "fonts/Cut.ttf"); }),
              "fonts/Cut.ttf: /: the font file is cut short or damaged");
}

TEST_F(ShippedFonts, AtlasBakesGlyphsOnceWithClearTexelsBetween) {
    Font& f = bold();
    GlyphAtlas& atlas = f.atlas(40);
    // An atlas is made the first time its size is asked for and the same object is returned after
    // that, so callers can hold the reference until dropAtlas is called for that size.
    EXPECT_EQ(&atlas, &f.atlas(40));
    EXPECT_NE(&atlas, &f.atlas(41)) << "an atlas a pixel size";

    // This reference is held while more than a hundred further glyphs are baked below, so the
    // glyph records must stay where they are in memory as the atlas fills.
    const GlyphAtlas::Glyph& a = atlas.glyph(glyph('A'));
    ASSERT_TRUE(a.placed);
    EXPECT_EQ(a.box.width, f.glyphBox(glyph('A'), 40).width);
    EXPECT_NEAR(a.box.top, 29, 1) << "cap height of the bold face at 40 pixels";
    EXPECT_TRUE(atlas.dirty());
    // Coverage inside the box, nothing in the texel ring round it.
    int inside = 0;
    // The picture holds one coverage byte a texel in rows of atlas.width(), so texel (x, y) of the
    // glyph is at (a.y + y) * width + a.x + x. Texels over 128, about half covered, count as ink.
    for (int y = 0; y < a.box.height; ++y)
        for (int x = 0; x < a.box.width; ++x)
            inside += atlas.pixels()[static_cast<size_t>(a.y + y) * atlas.width() + a.x + x] > 128;
    // A fifth of the box is a low bar on purpose: an A leaves much of its box empty, yet a blank
    // or misplaced bake would fall below it.
    EXPECT_GT(inside, a.box.width * a.box.height / 5);
    // x runs from one texel before the box to one after it, so the corners are looked at too. The
    // clear texels keep a neighbour's ink out when the glyph is sampled at its edge. The glyph has
    // to start at least one texel in from the atlas's border, or the index for row -1 would wrap
    // round.
    for (int x = -1; x <= a.box.width; ++x)
        for (int y : {-1, a.box.height}) {
            EXPECT_EQ(atlas.pixels()[static_cast<size_t>(a.y + y) * atlas.width() + a.x + x], 0)
                << x << ", " << y;
        }

    // Clears the dirty flag, so that from here on dirty() tells whether a later call baked
    // something new.
    atlas.markUploaded();
    const GlyphAtlas::Glyph& again = atlas.glyph(glyph('A'));
    EXPECT_EQ(&again, &a);
    EXPECT_FALSE(atlas.dirty()) << "a glyph is baked once";
    // An unplaced glyph is therefore not a failure by itself: a blank one and one refused for lack
    // of room both come back with placed false, and overflowed() tells them apart.
    EXPECT_FALSE(atlas.glyph(glyph(' ')).placed) << "a space has nothing to bake";
    EXPECT_FALSE(atlas.dirty());

    // Filling it up: the picture grows downward, the old glyphs stay put.
    const int height = atlas.height();
    // These are the 128 letters of the Latin Extended-A block. Each has ink, so each must be
    // placed, and together they need more rows than the atlas began with.
    for (char32_t c = 0x100; c < 0x180; ++c) ASSERT_TRUE(atlas.glyph(f.glyphIndex(c)).placed);
    EXPECT_GT(atlas.height(), height);
    EXPECT_EQ(atlas.glyph(glyph('A')).x, a.x);
    EXPECT_FALSE(atlas.overflowed());
    // Ends the atlas, and with it the references atlas, a and again; nothing may use them after
    // this. The count of 0 that follows also needs the other tests of the suite to have dropped
    // the atlases they made.
    f.dropAtlas(40);
    f.dropAtlas(41);
    EXPECT_EQ(f.atlasCount(), 0u);
}

// An atlas whose picture was freed after its upload paints it again to the
// same bytes, for pixels() and when a new glyph comes.
TEST_F(ShippedFonts, AReleasedAtlasPaintsTheSamePicture) {
    Font& f = bold();
    // Returns the picture by value, since a lambda with a deduced return type drops the reference.
    // The first result therefore outlives the dropAtlas that follows it. With release set, the
    // picture is freed after each character, so a new glyph has to bring back the ones before it.
    const auto bake = [&](GlyphAtlas& atlas, const char* text, bool release) {
        for (const char* c = text; *c; ++c) {
            atlas.glyph(glyph(*c));
            if (release) atlas.releasePixels();
        }
        return atlas.pixels();
    };
    const std::vector<uint8_t> kept = bake(f.atlas(40), "Run 42", false);
    // The second bake must start from an empty atlas: glyphs get their places in the order they
    // are asked for, so the same text on a fresh atlas gives the same places and the bytes can be
    // compared.
    f.dropAtlas(40);
    GlyphAtlas& released = f.atlas(40);
    EXPECT_EQ(bake(released, "Run 42", true), kept);
    // The other way back: no glyph is asked for after this release, so pixels() alone has to
    // repaint.
    released.releasePixels();
    EXPECT_EQ(released.pixels(), kept);
    f.dropAtlas(40);
}

TEST_F(ShippedFonts, FullAtlasAtItsLargestRefusesMoreGlyphs) {
    Font& f = bold();
    GlyphAtlas& atlas = f.atlas(320);
    int placed = 0;
    char32_t c = '!';
    // Starts at '!' because a space comes back unplaced and would end the loop at once. The &&
    // stops before ++c, so c is left on the first character that found no room, and the checks
    // below ask for it again.
    for (; c < 0x180 && atlas.glyph(f.glyphIndex(c)).placed; ++c) ++placed;
    EXPECT_TRUE(atlas.overflowed());
    EXPECT_EQ(atlas.height(), GlyphAtlas::kMaxSide);
    EXPECT_GT(placed, 30) << "a screenful of big letters fits";
    EXPECT_TRUE(atlas.glyph(f.glyphIndex('!')).placed) << "the glyphs in it stay";
    // A refusal lasts: asking a second time does not find room, and the call just before it has
    // shown that the glyphs already placed can still be had.
    EXPECT_FALSE(atlas.glyph(f.glyphIndex(c)).placed);
    f.dropAtlas(320);
}

// ---------------------------------------------------------------- text layout

namespace {

struct Extent {
    float left, right;  // pen travel of the first line
    float top, bottom;  // the lines' em boxes
};

// Takes left and top from the first glyph and right and bottom from the last, so right is the
// line's end for a layout of one line. The layout must hold at least one glyph, as front() of an
// empty vector is undefined. Pens lie on the baseline: ascent goes up from it and the negative
// descent goes down.
Extent extentOf(const Font& f, const TextLayout& l) {
    const float px = static_cast<float>(l.pixelSize);
    const TextLayout::Placed& first = l.glyphs.front();
    const TextLayout::Placed& last = l.glyphs.back();
    return {first.pen.x, last.pen.x + f.advance(last.glyph, px), first.pen.y + f.ascent(px),
            last.pen.y + f.descent(px)};
}

}  // namespace

TEST_F(ShippedFonts, TextSitsInItsRectPerAlignment) {
    // Given as lower-left corner and size, so it spans x 100 to 400 and y 200 to 300 with its
    // centre at (250, 250). Those are the numbers the switches below compare with; y runs up, so
    // the top is 300.
    const ScreenRect rect{{100, 200}, {300, 100}};
    enum H { Left, Centre, Right };
    enum V { Top, Middle, Bottom };
    const struct {
        TextAnchor anchor;
        H h;
        V v;
    } cases[] = {
        {TextAnchor::UpperLeft, Left, Top},         {TextAnchor::UpperCenter, Centre, Top},
        {TextAnchor::UpperRight, Right, Top},       {TextAnchor::MiddleLeft, Left, Middle},
        {TextAnchor::MiddleCenter, Centre, Middle}, {TextAnchor::MiddleRight, Right, Middle},
        {TextAnchor::LowerLeft, Left, Bottom},      {TextAnchor::LowerCenter, Centre, Bottom},
        {TextAnchor::LowerRight, Right, Bottom},
    };
    TextLayout l;
    for (const auto& c : cases) {
        // The same layout object is used for each case, so layoutText has to clear what the last
        // call left. The counts of four glyphs and one line would grow if it only appended.
        layoutText(bold(), "GAME", 40, rect, c.anchor, l);
        ASSERT_EQ(l.glyphs.size(), 4u);
        ASSERT_EQ(l.lines.size(), 1u);
        const Extent e = extentOf(bold(), l);
        const std::string what = "anchor " + std::to_string(static_cast<int>(c.anchor));
        switch (c.h) {
            case Left:
                // Exact, as a line at the left starts on the rect's own whole-pixel edge. The
                // centred and right-hand cases allow a pixel because their start depends on the
                // measured width and is then rounded.
                EXPECT_EQ(e.left, 100) << what;
                break;
            case Centre:
                EXPECT_NEAR((e.left + e.right) / 2, 250, 1) << what;
                break;
            case Right:
                EXPECT_NEAR(e.right, 400, 1) << what;
                break;
        }
        switch (c.v) {
            case Top:
                EXPECT_NEAR(e.top, 300, 1) << what;
                break;
            case Middle:
                EXPECT_NEAR((e.top + e.bottom) / 2, 250, 1) << what;
                break;
            case Bottom:
                EXPECT_NEAR(e.bottom, 200, 1) << what;
                break;
        }
        // The glyphs are baked as bitmaps at this very size, so a pen between two pixels would
        // smear them over both. One shared baseline keeps the letters from jumping up and down by
        // a pixel.
        for (const auto& g : l.glyphs) {
            EXPECT_EQ(g.pen.x, std::round(g.pen.x)) << "pens on whole pixels";
            EXPECT_EQ(g.pen.y, l.glyphs.front().pen.y) << "one baseline";
        }
    }
}

TEST_F(ShippedFonts, KerningMovesThePens) {
    TextLayout l;
    layoutText(bold(), "AV", 40, {{0, 0}, {400, 100}}, TextAnchor::UpperLeft, l);
    ASSERT_EQ(l.glyphs.size(), 2u);
    const float unkerned = bold().advance(glyph('A'), 40);
    // The pen is the advance of A plus the negative kerning, rounded once at the end. Rounding the
    // two apart could land a pixel off.
    EXPECT_EQ(l.glyphs[1].pen.x, std::round(unkerned + bold().kerning(glyph('A'), glyph('V'), 40)));
    EXPECT_LT(l.glyphs[1].pen.x, unkerned - 1);
}

TEST_F(ShippedFonts, LinesBreakAtLineBreaksAndAtSpacesToFitTheWidth) {
    const std::string text = "RUN JUMP SLIDE AND DODGE";
    TextLayout l;
    // A line's begin and end are byte offsets into the string that was laid out. This helper cuts
    // from text, so it fits the layouts of that string and not those of the other words further
    // down.
    const auto lineText = [&](const TextLayout::Line& line) {
        return text.substr(line.begin, line.end - line.begin);
    };
    layoutText(bold(), text, 40, {{0, 0}, {200, 400}}, TextAnchor::UpperLeft, l);
    ASSERT_GE(l.lines.size(), 3u);
    std::string joined;
    for (const auto& line : l.lines) {
        // The half pixel allows for rounding; the best-fit checks in the next test use the same
        // margin.
        EXPECT_LE(line.width, 200.5f) << lineText(line);
        joined += (joined.empty() ? "" : " ") + lineText(line);
    }
    EXPECT_EQ(joined, text) << "every word kept, one space dropped at each break";
    // y runs up, so later lines have smaller pen.y. With n lines there are n - 1 steps of one line
    // height between the first and the last baseline; the one-pixel tolerance covers the rounding
    // of the pens.
    EXPECT_NEAR(
        l.glyphs.back().pen.y,
        l.glyphs.front().pen.y - static_cast<float>(l.lines.size() - 1) * bold().lineHeight(40),
        1.0f);
    EXPECT_NEAR(l.height, static_cast<float>(l.lines.size()) * bold().lineHeight(40), 1e-3f);

    // Wide enough: one line; an explicit break still breaks.
    layoutText(bold(), text, 40, {{0, 0}, {2000, 400}}, TextAnchor::UpperLeft, l);
    EXPECT_EQ(l.lines.size(), 1u);
    layoutText(bold(), "ONE\nTWO", 40, {{0, 0}, {2000, 400}}, TextAnchor::UpperLeft, l);
    ASSERT_EQ(l.lines.size(), 2u);
    // ONE and TWO give three glyphs each: the line break makes a new line but no glyph of its own.
    // That is why index 3 below is the T.
    EXPECT_EQ(l.glyphs.size(), 6u);
    EXPECT_EQ(l.glyphs[3].pen.x, 0) << "the second line starts at the left again";
    // A word wider than the rect stays whole and overflows.
    layoutText(bold(), "UNSTOPPABLE", 40, {{0, 0}, {100, 400}}, TextAnchor::UpperLeft, l);
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_GT(l.width, 100);
}

TEST_F(ShippedFonts, PixelSizeIsFontSizeTimesScaleOrTheBestFit) {
    Text t;
    t.text = "DISTANCE 12345 M";
    t.fontSize = 40;
    TextLayout scratch;
    const ScreenRect rect{{0, 0}, {300, 100}};
    EXPECT_EQ(textPixelSize(bold(), t, rect, 1, scratch), 40);
    EXPECT_EQ(textPixelSize(bold(), t, rect, 2.5f, scratch), 100) << "a dense screen bakes bigger";

    // With best fit on, fontSize no longer decides. The search runs between minSize and maxSize,
    // which are in canvas units and are multiplied by the scale to give pixels.
    t.bestFit = true;
    t.minSize = 10;
    t.maxSize = 80;
    for (float scale : {1.0f, 2.0f}) {
        // Rect and scale grow together, so the box stays the same in canvas units while the search
        // still has to find the largest whole pixel size.
        const ScreenRect r{{0, 0}, rect.size * scale};
        const int px = textPixelSize(bold(), t, r, scale, scratch);
        TextLayout l;
        layoutText(bold(), t.text, px, r, t.alignment, l);
        EXPECT_LE(l.width, r.size.x + 0.5f) << scale;
        EXPECT_LE(l.height, r.size.y + 0.5f) << scale;
        // Shows that the size found is the largest that fits and not just one that fits. The check
        // has meaning because the rect is the limit here; a result held down by maxSize could
        // still have room for one pixel more.
        layoutText(bold(), t.text, px + 1, r, t.alignment, l);
        EXPECT_TRUE(l.width > r.size.x + 0.5f || l.height > r.size.y + 0.5f)
            << "one pixel more no longer fits, at scale " << scale;
    }
    // minSize 10 at scale 2 is 20 pixels. It is returned although the text overflows a rect of 5
    // by 5, so callers must not take the result as proof that the text fits.
    EXPECT_EQ(textPixelSize(bold(), t, {{0, 0}, {5, 5}}, 2, scratch), 20)
        << "nothing fits: the smallest size";
    t.text = "GO";
    t.maxSize = 30;
    // maxSize 30 at scale 2 gives 60, although GO would fit in 600 by 200 at a larger size.
    EXPECT_EQ(textPixelSize(bold(), t, {{0, 0}, {600, 200}}, 2, scratch), 60)
        << "room to spare: the largest size";
}

// ---------------------------------------------------------------- fill geometry

namespace {

// Adds up half the cross product of two edges for each triangle. The absolute value makes winding
// irrelevant, and a region covered twice is counted twice, so a match with the expected area also
// rules out overlaps. An empty list gives 0.
float area(const std::vector<FillVertex>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 e1 = tris[i + 1].position - tris[i].position;
        const Vec2 e2 = tris[i + 2].position - tris[i].position;
        a += std::abs(e1.x * e2.y - e1.y * e2.x) / 2;
    }
    return a;
}

// A point is inside a triangle when it lies on the same side of its three edges. Both signs are
// accepted, so either winding works, and a point on an edge counts as covered.
bool covers(const std::vector<FillVertex>& tris, Vec2 p) {
    const auto side = [](Vec2 a, Vec2 b, Vec2 q) {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const float d0 = side(tris[i].position, tris[i + 1].position, p);
        const float d1 = side(tris[i + 1].position, tris[i + 2].position, p);
        const float d2 = side(tris[i + 2].position, tris[i].position, p);
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
    }
    return false;
}

}  // namespace

TEST(FillGeometry, LinearFillsCutThePictureWithTheRect) {
    const ScreenRect rect{{10, 20}, {200, 40}};
    Image img;
    // The rect spans x 10 to 210 and y 20 to 60. Horizontal origin 1 fills from the right: 0.25 of
    // 200 is 50 pixels, so x 160 to 210, showing u 0.75 to 1. Vertical origin 0 fills from the
    // bottom: 0.25 of 40 is 10, so y 20 to 30, which is v 0.75 to 1 because v runs down. The first
    // case is a Simple image and must ignore its amount of 0.3.
    const struct {
        Image::Type type;
        Image::FillMethod method;
        int origin;
        float amount;
        Vec2 min, max;      // the covered pixels
        Vec2 uvMin, uvMax;  // the part of the picture shown (v down from the top)
    } cases[] = {
        {Image::Type::Simple,
         Image::FillMethod::Horizontal,
         0,
         0.3f,
         {10, 20},
         {210, 60},
         {0, 0},
         {1, 1}},
        {Image::Type::Filled,
         Image::FillMethod::Horizontal,
         0,
         0.5f,
         {10, 20},
         {110, 60},
         {0, 0},
         {0.5f, 1}},
        {Image::Type::Filled,
         Image::FillMethod::Horizontal,
         1,
         0.25f,
         {160, 20},
         {210, 60},
         {0.75f, 0},
         {1, 1}},
        {Image::Type::Filled,
         Image::FillMethod::Vertical,
         0,
         0.25f,
         {10, 20},
         {210, 30},
         {0, 0.75f},
         {1, 1}},
        {Image::Type::Filled,
         Image::FillMethod::Vertical,
         1,
         0.5f,
         {10, 40},
         {210, 60},
         {0, 0},
         {1, 0.5f}},
    };
    for (const auto& c : cases) {
        img.type = c.type;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.setFillAmount(c.amount);
        std::vector<FillVertex> tris;
        fillTriangles(img, rect, tris);
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) +
                                 " origin " + std::to_string(c.origin);
        ASSERT_EQ(tris.size(), 6u) << what;
        // The bounds start far outside the rect and inverted, so the first vertex sets both ends.
        Vec2 lo(1e9f), hi(-1e9f), uvLo(1e9f), uvHi(-1e9f);
        for (const FillVertex& v : tris) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            uvLo = glm::min(uvLo, v.uv);
            uvHi = glm::max(uvHi, v.uv);
        }
        EXPECT_EQ(lo, c.min) << what;
        EXPECT_EQ(hi, c.max) << what;
        EXPECT_NEAR(uvLo.x, c.uvMin.x, 1e-6f) << what;
        EXPECT_NEAR(uvLo.y, c.uvMin.y, 1e-6f) << what;
        EXPECT_NEAR(uvHi.x, c.uvMax.x, 1e-6f) << what;
        EXPECT_NEAR(uvHi.y, c.uvMax.y, 1e-6f) << what;
        // The corners alone could be right with triangles that overlap or leave a gap; the area
        // has to match as well.
        EXPECT_NEAR(area(tris), (c.max.x - c.min.x) * (c.max.y - c.min.y), 1e-2f) << what;
    }
    // img still has the last case's Filled type here, so the amount of zero is what empties it.
    // The second call then tries a plain image whose rect has been squeezed to a height of -3.
    img.setFillAmount(0);
    std::vector<FillVertex> none;
    fillTriangles(img, rect, none);
    img.type = Image::Type::Simple;
    fillTriangles(img, {{0, 0}, {50, -3}}, none);
    EXPECT_TRUE(none.empty()) << "an empty fill or a squeezed rect draws nothing";
}

TEST(FillGeometry, RadialFillsAreWedgesFromTheOrigin) {
    // A wide rect: the wedge's angles are the square's, stretched with it.
    const ScreenRect rect{{0, 0}, {400, 200}};
    // The middles of the rect's four quarters, well away from the wedge edges, so rounding cannot
    // decide whether one is covered.
    const Vec2 lowerLeft{100, 50}, lowerRight{300, 50}, upperLeft{100, 150}, upperRight{300, 150};
    Image img;
    img.type = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Radial360;
    // The cases fix the origins 0 to 3 as bottom, right, top and left of the centre. An eighth
    // clockwise from the bottom ends at the lower-left corner: the triangle (200, 100), (200, 0),
    // (0, 0) has an area of 10000, which is 0.125 of 80000. It holds (150, 10) but not (10, 90).
    // With unstretched angles 45 degrees would stop short of that corner.
    const struct {
        int origin;
        bool clockwise;
        float amount;
        float areaShare;
        std::vector<Vec2> in, out;
    } cases[] = {
        {0, true, 0.25f, 0.25f, {lowerLeft}, {lowerRight, upperLeft, upperRight}},
        {0, false, 0.25f, 0.25f, {lowerRight}, {lowerLeft, upperLeft, upperRight}},
        {0, true, 0.125f, 0.125f, {{150, 10}}, {{10, 90}, lowerRight}},
        {1, true, 0.5f, 0.5f, {lowerLeft, lowerRight}, {upperLeft, upperRight}},
        {2, false, 0.75f, 0.75f, {upperLeft, lowerLeft, lowerRight}, {upperRight}},
        {3, true, 0.5f, 0.5f, {upperLeft, upperRight}, {lowerLeft, lowerRight}},
        {0,
         true,
         1.0f,
         1.0f,
         {lowerLeft, lowerRight, upperLeft, upperRight, {1, 1}, {399, 199}},
         {}},
    };
    for (const auto& c : cases) {
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.setFillAmount(c.amount);
        std::vector<FillVertex> tris;
        fillTriangles(img, rect, tris);
        const std::string what = "origin " + std::to_string(c.origin) +
                                 (c.clockwise ? " clockwise " : " counter-clockwise ") +
                                 std::to_string(c.amount);
        // The number of triangles depends on how many corners the wedge passes, so the check is
        // for whole triangles and not for a fixed count.
        ASSERT_EQ(tris.size() % 3, 0u) << what;
        EXPECT_NEAR(area(tris), c.areaShare * 400 * 200, 1.0f) << what;
        for (Vec2 p : c.in) EXPECT_TRUE(covers(tris, p)) << what << " at " << p.x << ", " << p.y;
        for (Vec2 p : c.out) EXPECT_FALSE(covers(tris, p)) << what << " at " << p.x << ", " << p.y;
        // The picture stays pinned to the full rect and the wedge merely uncovers part of it: a
        // vertex at (0, 0) has uv (0, 1) and the centre has (0.5, 0.5). Squeezing the picture into
        // the wedge would break this.
        for (const FillVertex& v : tris) {
            EXPECT_NEAR(v.uv.x, v.position.x / 400, 1e-5f) << what;
            EXPECT_NEAR(v.uv.y, 1 - v.position.y / 200, 1e-5f) << what;
        }
    }
    img.setFillAmount(0);
    std::vector<FillVertex> none;
    fillTriangles(img, rect, none);
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------- fonts by name

TEST(OverlayFonts, UnknownFontsAreLoggedOnceAndTheDefaultStandsIn) {
    Assets assets(kAssets);
    Log log;
    // Keeps the logged lines so that captured() can return them below.
    log.setCapture(true);
    WorldConfig config;
    // The world is given pointers to the assets and the log. Both are declared before it, so they
    // are destroyed after it.
    config.assets = &assets;
    config.log = &log;
    World world(config);
    // init() is not called, as looking up fonts needs no GL context.
    UiOverlay overlay;
    Font* standard = overlay.font(world, "");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->name(), "fonts/DejaVuSans-Bold.ttf");
    EXPECT_EQ(overlay.font(world, "DejaVuSans")->name(), "fonts/DejaVuSans.ttf");
    // The name may come with or without its extension and without the fonts folder; both forms
    // lead to the same file.
    EXPECT_EQ(overlay.font(world, "DejaVuSans.ttf")->name(), "fonts/DejaVuSans.ttf");
    EXPECT_EQ(overlay.font(world, "Arial"), standard);
    EXPECT_EQ(overlay.font(world, "Arial"), standard);
    ASSERT_EQ(log.captured().size(), 2u);
    EXPECT_EQ(log.captured()[0], "widgets: fonts/Arial.ttf: /: cannot read the font file");
    EXPECT_EQ(log.captured()[1],
              "widgets: the font \"Arial\" stands in as fonts/DejaVuSans-Bold.ttf");
}

// ---------------------------------------------------------------- on the GPU

namespace {

// The widget rects and the pixels read below are numbers in this space, with one canvas unit to a
// pixel. Another size would mean working them out again.
constexpr int kWidth = 540, kHeight = 960;

using testing_support::GlTarget;
using testing_support::Profile;
using testing_support::profileName;

// Channels are ints and not bytes, so differences between two pixels can go negative. A high min()
// means close to white, and a low sum() means dark.
struct Px {
    int r, g, b;
    int min() const { return std::min({r, g, b}); }
    int sum() const { return r + g + b; }
};
// Lets a failed check print the pixel's colour.
std::ostream& operator<<(std::ostream& o, const Px& p) {
    return o << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// RGBA rows, top to bottom, read with y up like the widgets.
struct Picture {
    std::vector<uint8_t> rgba;
    // Rows are stored from the top, so yUp 959 is row 0 and yUp 0 is row 959. There is no range
    // check: x must be in 0 to 539 and yUp in 0 to 959.
    Px at(int x, int yUp) const {
        const size_t i = (static_cast<size_t>(kHeight - 1 - yUp) * kWidth + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

Picture readBack() {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
    // Asks for rows without padding, which is what the buffer's size of width * height * 4 counts
    // on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Picture p;
    p.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(kWidth) * 4;
    // GL returns the bottom row first while the PNG writer and Picture::at() want the top row
    // first, so the rows are copied in reverse.
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(y) * row], row,
                    &p.rgba[static_cast<size_t>(kHeight - 1 - y) * row]);
    return p;
}

// The checks compare with the sky pixel read from the picture and not with this constant.
constexpr Color kSky{0.2f, 0.4f, 0.6f, 1};

// A screen over a plain 3D view: a panel, a loading bar, a translucent
// picture, a disabled button, a title with a drop shadow, and a second canvas
// made first but sorted on top.
struct OverlayScene {
    // Must stay ahead of world: members are built in this order, and config() passes the address
    // of assets while world is being made. On the way out the world goes first.
    Assets assets{kAssets};
    World world{config()};
    Object* canvas = nullptr;
    Text* title = nullptr;
    Text* label = nullptr;

    WorldConfig config() {
        WorldConfig c;
        c.assets = &assets;
        return c;
    }
    // Anchors and pivot all sit at the parent's lower-left corner. That makes anchoredPosition the
    // widget's own lower-left corner and, as the anchors do not stretch it, sizeDelta its full
    // size.
    Object& widget(Object& parent, const std::string& name, Vec2 min, Vec2 size) {
        Object& o = world.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = Vec2(0);
        r.anchoredPosition = min;
        r.sizeDelta = size;
        return o;
    }
    Image& image(Object& parent, const std::string& name, Vec2 min, Vec2 size, Color c) {
        Image& i = widget(parent, name, min, size).addComponent<Image>();
        i.color = c;
        return i;
    }

    OverlayScene() {
        // The same size that is later given to render() and hidesView(), so the layout and the
        // picture agree.
        world.input().setScreenSize({kWidth, kHeight});
        Object& cam = world.createObject("Camera");
        cam.setTag("MainCamera");
        auto& view = cam.addComponent<ViewCamera>();
        view.clear = ViewCamera::Clear::SolidColor;
        view.clearColor = kSky;

        // Yellow covers x 300 to 400 and y 100 to 200, and Blue on the other canvas starts at
        // (350, 150), so they overlap in a square of 50 pixels. The test reads (375, 175) inside
        // it: creation order would give blue there, the sort order gives yellow.
        Object& top = world.createObject("Top");
        top.addComponent<Canvas>().sortOrder = 5;
        image(top, "Yellow", {300, 100}, {100, 100}, {1, 1, 0, 1});

        canvas = &world.createObject("Screen");
        canvas->addComponent<Canvas>();
        image(*canvas, "Panel", {40, 700}, {200, 160}, {1, 0, 0, 1});
        Image& bar = image(*canvas, "Bar", {40, 560}, {460, 40}, {0, 1, 0, 1});
        bar.type = Image::Type::Filled;
        // Half of 460 is 230, so the green ends at x = 270.
        bar.setFillAmount(0.5f);
        // A picture in straight alpha: a half-transparent red middle in a
        // clear border whose colour must never show.
        std::vector<uint8_t> rgba(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Drawn at 200 by 160, each texel is stretched over 50 by 40 pixels, and filtering
                // mixes neighbouring texels. The border is green with alpha 0, so the green would
                // bleed into the red's edge unless colour is weighted by alpha before the mixing.
                const bool middle = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                const uint8_t texel[4] = {uint8_t(middle ? 255 : 0), uint8_t(middle ? 0 : 255), 0,
                                          uint8_t(middle ? 128 : 0)};
                std::copy_n(texel, 4, &rgba[(y * 4 + x) * 4]);
            }
        // Puts the picture in the assets under a name, so the sprite below is found without a
        // file.
        assets.put("ui/Glass.png", TextureImage::fromPixels(4, 4, std::move(rgba)));
        image(*canvas, "Glass", {300, 700}, {200, 160}, {1, 1, 1, 1}).sprite = "ui/Glass.png";
        image(*canvas, "Blue", {350, 150}, {100, 100}, {0, 0, 1, 1});
        Image& off = image(*canvas, "Off", {40, 100}, {200, 80}, {1, 1, 1, 1});
        off.object().addComponent<Button>().setInteractable(false);

        Object& t = widget(*canvas, "Title", {20, 300}, {500, 120});
        title = &t.addComponent<Text>();
        title->text = "GAME OVER";
        title->fontSize = 64;
        title->alignment = TextAnchor::MiddleCenter;
        title->color = {1, 1, 1, 1};
        auto& shadow = t.addComponent<Shadow>();
        shadow.effectColor = {0, 0, 0, 0.8f};
        // Right and down, since y runs up. The test undoes the move to find the letter a shadow
        // pixel belongs to.
        shadow.effectDistance = {3, -3};

        // Small print in the regular face: its own atlas, so a second draw.
        Object& l = widget(*canvas, "Label", {20, 890}, {500, 50});
        label = &l.addComponent<Text>();
        label->text = "Distance 1234 m \xC2\xB7 Coins 56 \xC2\xB7 J\xC3\xBCrgen \xE2\x9C\x93";
        label->font = "DejaVuSans";
        label->fontSize = 22;
        label->alignment = TextAnchor::UpperLeft;
        label->color = {1, 0.85f, 0.2f, 1};
        world.step(1.0 / 60);
    }
};

class OverlayGpu : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        std::string why;
        target_ = GlTarget::open(GetParam(), kWidth, kHeight, &why);
        if (!target_) LR_NO_GL("cannot make a GL context here: " << why);
    }
    // Runs after the test body has returned, so the renderer and the overlay, which are locals
    // there, release their GL objects while the context still exists.
    void TearDown() override { target_.reset(); }
    std::unique_ptr<GlTarget> target_;
};

}  // namespace

TEST_P(OverlayGpu, DrawsTheCanvasOverTheViewWhereItsRectsSay) {
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::create(&error);
    ASSERT_NE(renderer, nullptr) << error;
    {
        // The inner block makes the overlay and the scene end before the renderer outside it,
        // which holds a plain pointer to the overlay.
        UiOverlay overlay;
        ASSERT_TRUE(overlay.init(&error)) << error;
        renderer->setOverlay(&overlay);
        OverlayScene s;
        renderer->render(s.world, kWidth, kHeight);
        // Copied, because the next render() overwrites the stats and these are checked much
        // further down.
        const OverlayStats first = overlay.stats();
        const Picture pic = readBack();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::string file =
            std::string(LR_BINARY_DIR) + "/ui-overlay-" + profileName(GetParam()) + ".png";
        EXPECT_TRUE(writePng(file, pic.rgba, kWidth, kHeight)) << file;

        // No widget reaches below y = 100, so this pixel is bare sky. Reading it from the picture
        // makes the later checks relative to what the view really drew.
        const Px sky = pic.at(5, 5);
        const auto isSky = [&](Px p) {
            return std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) <= 3;
        };

        // The red panel fills its rect and no more.
        for (Vec2 p : {Vec2(140, 780), Vec2(41, 701), Vec2(238, 858)}) {
            const Px c = pic.at(int(p.x), int(p.y));
            EXPECT_TRUE(c.r == 255 && c.g == 0 && c.b == 0)
                << "panel at " << p.x << ", " << p.y << c;
        }
        // The panel spans x 40 to 240 and y 700 to 860. The points above lie just inside its edges
        // and these just outside, so a shift or a size error of a few pixels shows up.
        for (Vec2 p : {Vec2(38, 780), Vec2(242, 780), Vec2(140, 698), Vec2(140, 862)})
            EXPECT_TRUE(isSky(pic.at(int(p.x), int(p.y))))
                << "beside the panel at " << p.x << ", " << p.y;

        // The bar half filled from the left.
        for (int x : {42, 155, 268}) EXPECT_EQ(pic.at(x, 580).g, 255) << "bar at " << x;
        // The fill ends at x = 270: 268 above is still green and 272 is sky.
        for (int x : {272, 385, 498}) EXPECT_TRUE(isSky(pic.at(x, 580))) << "bar at " << x;

        // Straight-alpha picture blended right: half red over the sky in the
        // middle, and the clear border's green nowhere.
        const Px glass = pic.at(400, 780);
        // Alpha 128 of 255 is about a half, so red is midway between 255 and the sky's red. Blue
        // gets nothing from the picture and drops to half the sky's.
        EXPECT_NEAR(glass.r, (255 + sky.r) / 2, 3) << glass;
        EXPECT_NEAR(glass.b, sky.b / 2, 3) << glass;
        for (int y = 700; y < 860; y += 3)
            for (int x = 300; x < 500; x += 3)
                ASSERT_LE(pic.at(x, y).g, sky.g + 1) << x << ", " << y;

        // Sort order: the canvas made first but sorted later is on top.
        EXPECT_EQ(pic.at(375, 175).r, 255);
        EXPECT_EQ(pic.at(375, 175).b, 0);
        EXPECT_EQ(pic.at(425, 225).b, 255) << "the blue square beside it";
        // The disabled button's tint: 0.78 grey at half alpha.
        const Px off = pic.at(140, 140);
        // 0.78 of 255 is 199, and at half alpha each channel is the mean of that and the sky.
        EXPECT_NEAR(off.r, (199 + sky.r) / 2, 3) << off;
        EXPECT_NEAR(off.b, (199 + sky.b) / 2, 3) << off;

        // The title: white, inside its rect, with whole-white stroke cores
        // (crisp, not smeared), and a dark shadow to the lower right of it.
        int white = 0, solid = 0, dark = 0, darkUnderWhite = 0;
        int lo = kWidth, hi = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Px c = pic.at(x, y);
                // The title alone can pass this: yellow and the label have little blue, and the
                // disabled button, at most 199 before it is mixed with the sky, stays below 200.
                // So a white pixel outside the title's rect is an error.
                if (c.min() >= 200) {
                    ++white;
                    solid += c.min() >= 250;
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                    EXPECT_TRUE(x >= 20 && x < 520 && y >= 300 && y < 420)
                        << "white outside the title at " << x << ", " << y;
                } else if (c.sum() < sky.sum() / 2 && y >= 296 && y < 424) {
                    ++dark;
                    // A shadow pixel comes from the text pixel three to the left and three up. The
                    // limit is 150 and not 200 so that half-covered letter edges count, and x >= 3
                    // keeps the lookup inside the row.
                    darkUnderWhite += x >= 3 && pic.at(x - 3, y + 3).min() >= 150;
                }
            }
        EXPECT_GT(white, 2000);
        EXPECT_GT(solid, white / 3) << "stroke cores are fully covered";
        EXPECT_GT(hi - lo, 250) << "GAME OVER spans most of its rect";
        // The title's rect starts at 20 and is 500 wide, so its middle is at 270.
        EXPECT_NEAR((lo + hi) / 2.0, 270, 3) << "centred";
        EXPECT_GT(dark, 500);
        EXPECT_GT(darkUnderWhite, dark / 2) << "the shadow is the text moved (3, -3)";

        // The small print: yellow ink from the rect's top left, on one line.
        int ink = 0, inkLeft = kWidth, inkTop = 0;
        for (int y = 850; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Px c = pic.at(x, y);
                // Yellow ink has more red and green than the sky and less blue. The panel and the
                // translucent picture also reach into these rows, but they lack the green.
                if (c.r > sky.r + 60 && c.g > sky.g + 40 && c.b < sky.b) {
                    ++ink;
                    inkLeft = std::min(inkLeft, x);
                    inkTop = std::max(inkTop, y);
                    EXPECT_TRUE(x >= 20 && y >= 890 && y < 940)
                        << "label ink at " << x << ", " << y;
                }
            }
        EXPECT_GT(ink, 300);
        EXPECT_NEAR(inkLeft, 22, 2);
        EXPECT_GE(inkTop, 930) << "capitals reach up to just under the rect's top";

        // A draw for each run, in painter's order, of one program and texture:
        // panel and bar, the picture, blue and the disabled one, the title,
        // the small print (another face), the top canvas's yellow.
        EXPECT_EQ(first.graphics, 8);
        // Blue cannot join the run of the panel and the bar, though all are flat colour, because
        // the picture comes between them in painter's order. The title's shadow goes out in the
        // same draw as its letters.
        EXPECT_EQ(first.drawCalls, 6);
        EXPECT_EQ(first.uploads, 3) << "the picture and two glyph atlases";

        // Warm: the same picture, nothing uploaded again.
        renderer->render(s.world, kWidth, kHeight);
        // The stats describe the last render alone, so 0 means that this frame reused what the
        // first one sent up.
        EXPECT_EQ(overlay.stats().uploads, 0);
        EXPECT_EQ(readBack().rgba, pic.rgba);

        // New glyphs go up as rows of the same atlas; a bigger size is another.
        s.title->text = "GAME OVER \xE2\x82\xAC\xC3\xA9";
        renderer->render(s.world, kWidth, kHeight);
        EXPECT_EQ(overlay.stats().uploads, 1);
        s.title->fontSize = 80;
        renderer->render(s.world, kWidth, kHeight);
        EXPECT_EQ(overlay.stats().uploads, 1);
        EXPECT_EQ(overlay.stats().drawCalls, 6);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Takes the pointer back before the overlay ends with this block; the renderer would
        // otherwise keep the address of a dead object.
        renderer->setOverlay(nullptr);
    }
}

TEST_P(OverlayGpu, OnlyAnOpaqueImageOverTheWholeScreenHidesTheView) {
    OverlayScene s;
    s.assets.put("ui/Solid.png",
                 TextureImage::fromPixels(2, 2, std::vector<uint8_t>(16, uint8_t{255})));
    UiOverlay overlay;
    std::string error;
    ASSERT_TRUE(overlay.init(&error)) << error;
    EXPECT_FALSE(overlay.hidesView(s.world, kWidth, kHeight)) << "no panel yet";

    // The panel lies on the canvas that is sorted below the yellow square's. It still hides the
    // view in the cases that say so: what matters is that the screen is covered, not that the
    // panel is on top.
    Image& panel = s.image(*s.canvas, "Loading", {0, 0}, {kWidth, kHeight}, {0.1f, 0.1f, 0.2f, 1});
    const struct {
        const char* what;
        float alpha;
        Vec2 min, size;
        float fill;  // below 0: not filled
        const char* sprite;
        bool hides;
    } cases[] = {
        {"flat, opaque, whole screen", 1, {0, 0}, {kWidth, kHeight}, -1, "", true},
        {"larger than the screen", 1, {-10, -10}, {kWidth + 20, kHeight + 20}, -1, "", true},
        {"see-through colour", 0.99f, {0, 0}, {kWidth, kHeight}, -1, "", false},
        {"a pixel short at the top", 1, {0, 0}, {kWidth, kHeight - 1}, -1, "", false},
        {"a pixel short at the left", 1, {1, 0}, {kWidth - 1, kHeight}, -1, "", false},
        {"half filled", 1, {0, 0}, {kWidth, kHeight}, 0.5f, "", false},
        {"wholly filled", 1, {0, 0}, {kWidth, kHeight}, 1, "", true},
        {"picture with clear pixels", 1, {0, 0}, {kWidth, kHeight}, -1, "ui/Glass.png", false},
        {"opaque picture", 1, {0, 0}, {kWidth, kHeight}, -1, "ui/Solid.png", true},
        {"missing picture", 1, {0, 0}, {kWidth, kHeight}, -1, "ui/None.png", false},
    };
    // Each case sets the same full list of properties, so none leans on what the one before it
    // left. The world is not stepped in between, so the answer has to follow the components as
    // they stand at the call.
    for (const auto& c : cases) {
        panel.color.a = c.alpha;
        auto* rect = panel.object().getComponent<UiRect>();
        rect->anchoredPosition = c.min;
        rect->sizeDelta = c.size;
        panel.type = c.fill < 0 ? Image::Type::Simple : Image::Type::Filled;
        panel.setFillAmount(c.fill < 0 ? 1 : c.fill);
        panel.sprite = c.sprite;
        EXPECT_EQ(overlay.hidesView(s.world, kWidth, kHeight), c.hides) << c.what;
    }
    // Without its missing picture the panel would again be flat, opaque and as large as the
    // screen, so being inactive is the one thing that keeps it from hiding the view.
    panel.sprite.clear();
    panel.object().setActive(false);
    EXPECT_FALSE(overlay.hidesView(s.world, kWidth, kHeight)) << "the panel put away";
}

INSTANTIATE_TEST_SUITE_P(Profiles, OverlayGpu, ::testing::Values(Profile::Core33, Profile::Es30),
                         [](const ::testing::TestParamInfo<Profile>& i) {
                             // The profile's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits and underscores.
                             return profileName(i.param);
                         });
