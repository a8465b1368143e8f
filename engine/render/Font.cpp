/*
 * Loads a TrueType or OpenType font, measures text with it and paints its glyphs into one atlas
 * per pixel size. Text passes through nextCodepoint and glyphIndex to the metrics, which stay in
 * font units and are scaled on each call. An atlas calls back into its Font to paint a glyph when
 * it is first asked for, and can repaint them all from their stored positions after its pixels are
 * released. The atlases refer to the Font and stb's info points into `data_`, so neither may
 * outlive it.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"

namespace engine {

namespace {

// Atomic, so atlases made on different threads still get different serials.
std::atomic<uint64_t> gNextAtlasSerial{1};

constexpr char32_t kReplacement = 0xFFFD;

int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Font files are big-endian. Nothing is checked here: the caller must know that four bytes exist
// from `at`.
uint32_t readU32(const std::vector<uint8_t>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
           d[at + 3];
}

// stb_truetype trusts the file's offsets; a cut-off or damaged file must be
// refused before it is read through them.
bool tablesInside(const std::vector<uint8_t>& d) {
    if (d.size() < 12) return false;
    // The table count sits in bytes 4 and 5, and a 16-byte record per table follows the 12-byte
    // header: 10 tables need 172 bytes.
    const size_t tables = (size_t{d[4]} << 8) | d[5];
    if (12 + 16 * tables > d.size()) return false;
    for (size_t t = 0; t < tables; ++t) {
        const size_t entry = 12 + 16 * t;
        // In 64 bits the sum of two 32-bit values cannot wrap round and pass the test below.
        const uint64_t offset = readU32(d, entry + 8), length = readU32(d, entry + 12);
        if (offset + length > d.size()) return false;
    }
    return true;
}

}  // namespace

// Decodes one UTF-8 character at `i`, which must be inside `s`. Every path moves `i` on by at
// least one, so callers' loops end even on malformed text. E2 82 AC gives 2, then 0x82, then
// 0x20AC.
char32_t nextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte (no overlongs, no surrogates)
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        // A larger second byte would pass U+10FFFF, the last code point.
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + extra >= s.size()) {  // cut off at the end
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + k);
        const uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            // Only the lead byte is skipped, so a good character after it survives: C3 41 gives
            // the replacement and then 'A'.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas::GlyphAtlas(const Font& font, int pixelSize)
    : font_(font), pixelSize_(std::max(pixelSize, 1)), serial_(gNextAtlasSerial++) {
    // Room for a line or two of glyphs to begin with; most texts use few.
    width_ = std::clamp(powerOfTwoAtLeast(pixelSize_ * 16), 256, kMaxSide);
    // A pixel size of 20 asks for 320 by 60 and starts at 512 by 64, if `kMaxSide` allows. Only
    // the height grows later.
    height_ = std::clamp(powerOfTwoAtLeast(pixelSize_ * 3), 64, kMaxSide);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
}

// Packs glyphs left to right on shelves, with a pixel between neighbours. With `shelfX_` at 250
// and a width of 256, a glyph 10 wide starts a new shelf below the tallest glyph of the current
// one. Returns false if the glyph is too wide or the atlas would pass `kMaxSide`.
bool GlyphAtlas::reserve(int w, int h, int* x, int* y) {
    if (w + 2 > width_) return false;
    if (shelfX_ + w + 1 > width_) {
        shelfY_ += shelfHeight_ + 1;
        shelfX_ = 1;
        shelfHeight_ = 0;
    }
    const int needed = shelfY_ + std::max(h, shelfHeight_) + 1;
    if (needed > height_) {
        if (needed > kMaxSide) return false;
        int grown = height_;
        while (grown < needed) grown *= 2;
        height_ = std::min(grown, kMaxSide);
        // The row width is unchanged, so glyphs already painted keep their places and the new rows
        // are zero.
        pixels_.resize(static_cast<size_t>(width_) * height_, 0);
    }
    *x = shelfX_;
    *y = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const std::vector<uint8_t>& GlyphAtlas::pixels() {
    if (pixels_.empty()) repaint();
    return pixels_;
}

void GlyphAtlas::releasePixels() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
}

void GlyphAtlas::repaint() {
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    for (const auto& [index, g] : glyphs_)
        if (g.placed)
            font_.rasterise(index, pixelSize_, &pixels_[static_cast<size_t>(g.y) * width_ + g.x],
                            width_);
}

// Blank glyphs and those that found no room are remembered too, so neither is tried again.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(int glyphIndex) {
    if (auto it = glyphs_.find(glyphIndex); it != glyphs_.end()) return it->second;
    Glyph g;
    g.box = font_.glyphBox(glyphIndex, pixelSize_);
    if (g.box.width > 0 && g.box.height > 0) {
        // Must come before reserve: growing an empty buffer there would leave it non-empty but
        // without the earlier glyphs, and nothing would repaint them.
        if (pixels_.empty()) repaint();
        if (reserve(g.box.width, g.box.height, &g.x, &g.y)) {
            font_.rasterise(glyphIndex, pixelSize_,
                            &pixels_[static_cast<size_t>(g.y) * width_ + g.x], width_);
            g.placed = true;
            dirty_ = true;
        } else {
            overflowed_ = true;
        }
    }
    return glyphs_.emplace(glyphIndex, g).first->second;
}

// ---------------------------------------------------------------- font

Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
// Defined where stbtt_fontinfo is complete, as unique_ptr needs to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::loadAsset(Assets& assets, const std::string& path) {
    if (!assets.fileExists(path))
        throw ContentError(ContentError::MissingFile, path, "", "cannot read the font file");
    // Read at its size in one block: grown a byte at a time, the file's 700 KB
    // took 23 blocks, the last of 1 MB.
    std::ifstream in(assets.root() / path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so the position is the file's size; -1 marks a failed
    // open.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    // An empty file passes here and is refused by the size check in fromBytes.
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw ContentError(ContentError::MissingFile, path, "", "cannot read the font file");
    return fromBytes(std::move(bytes), path);
}

std::unique_ptr<Font> Font::fromBytes(std::vector<uint8_t> ttf, const std::string& name) {
    std::unique_ptr<Font> f(new Font());
    f->name_ = name;
    // The bytes must be in their final place before stbtt_InitFont, which keeps a pointer to them.
    f->data_ = std::move(ttf);
    const int offset = f->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(f->data_.data(), 0) : -1;
    // Refuses -1, which is no font, and also a collection, whose first font starts later;
    // tablesInside reads the directory from byte 0.
    if (offset != 0)
        throw ContentError(ContentError::MalformedFile, name, "",
                           "not a TrueType or OpenType font");
    if (!tablesInside(f->data_))
        throw ContentError(ContentError::MalformedFile, name, "",
                           "the font file is cut short or damaged");
    if (!stbtt_InitFont(f->info_.get(), f->data_.data(), offset))
        throw ContentError(ContentError::BrokenInvariant, name, "",
                           "the font lacks the tables needed to draw it "
                           "(cmap, head, hhea, hmtx, loca, glyf)");
    stbtt_GetFontVMetrics(f->info_.get(), &f->ascent_, &f->descent_, &f->lineGap_);
    for (int c = 0; c < 128; ++c) f->asciiGlyphs_[c] = stbtt_FindGlyphIndex(f->info_.get(), c);
    return f;
}

// A character the font lacks gives glyph 0, the font's missing-glyph shape.
int Font::glyphIndex(char32_t cp) const {
    if (cp < 128) return asciiGlyphs_[cp];
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp));
}

float Font::scale(float px) const {
    // `px` is the size of the em, not the height from ascent to descent. With 2048 units to the
    // em, 16 px makes an advance of 1024 units 8 px.
    return stbtt_ScaleForMappingEmToPixels(info_.get(), px);
}

float Font::ascent(float px) const {
    return static_cast<float>(ascent_) * scale(px);
}
float Font::descent(float px) const {
    return static_cast<float>(descent_) * scale(px);
}
float Font::lineHeight(float px) const {
    // stb gives the descent as a negative number below the baseline, so subtracting it adds to the
    // height.
    return static_cast<float>(ascent_ - descent_ + lineGap_) * scale(px);
}

float Font::advance(int glyph, float px) const {
    int adv = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &adv, &bearing);
    return static_cast<float>(adv) * scale(px);
}

float Font::kerning(int left, int right, float px) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), left, right)) * scale(px);
}

// Measures up to the first newline or the end. Kerning needs a left neighbour, so the first glyph
// gets none.
float Font::lineWidth(std::string_view text, float px) const {
    float w = 0;
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodepoint(text, i);
        if (cp == '\n') break;
        const int g = glyphIndex(cp);
        if (prev >= 0) w += kerning(prev, g, px);
        w += advance(g, px);
        prev = g;
    }
    return w;
}

GlyphBox Font::glyphBox(int glyph, int px) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const float s = scale(static_cast<float>(px));
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, s, s, &x0, &y0, &x1, &y1);
    // stb's boxes run y down from the baseline.
    return {x0, -y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// `out` is the glyph's top left pixel and `stride` the width of a whole atlas row. The caller must
// have room for the size glyphBox gives at the same `px`.
void Font::rasterise(int glyph, int px, uint8_t* out, int stride) const {
    const GlyphBox b = glyphBox(glyph, px);
    const float s = scale(static_cast<float>(px));
    stbtt_MakeGlyphBitmap(info_.get(), out, b.width, b.height, stride, s, s, glyph);
}

GlyphAtlas& Font::atlas(int pixelSize) {
    auto& slot = atlases_[pixelSize];
    if (!slot) slot = std::make_unique<GlyphAtlas>(*this, pixelSize);
    return *slot;
}

// References got from atlas() for this size dangle afterwards; the next request builds an empty
// atlas with a new serial.
void Font::dropAtlas(int pixelSize) {
    atlases_.erase(pixelSize);
}

}  // namespace engine
