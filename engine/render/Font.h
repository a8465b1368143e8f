#pragma once
// A TrueType font asset ("fonts/DejaVuSans-Bold.ttf") and its glyph atlases.
// GL-free: metrics come straight from the font file, and each atlas is a
// coverage picture in memory that the widget overlay uploads and keeps in step.
//
// Sizes are pixels per em (what a font size means: "fontSize 40" on a canvas
// of scale 2 is an 80 pixel em). Metrics are in pixels, y up from the
// baseline; text is UTF-8.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

class Assets;
class Font;

// The next code point of UTF-8 text from byte `i`, which moves past it. A
// malformed or cut-off sequence gives U+FFFD and moves one byte on, so bad
// text still shows, one replacement mark a stray byte.
char32_t nextCodepoint(std::string_view utf8, size_t& i);

// Where a glyph's bitmap sits against the pen: `left` pixels right of it,
// `top` pixels above the baseline, width x height pixels. Empty for a space.
struct GlyphBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// The glyphs of one font at one pixel size, rasterised on first use into a
// coverage picture (one byte a texel, rows top to bottom) packed in shelves,
// with a clear texel between glyphs so filtering never bleeds. The picture
// grows downward as it fills, up to kMaxSide a side.
class GlyphAtlas {
public:
    static constexpr int kMaxSide = 2048;

    struct Glyph {
        GlyphBox box;
        int x = 0, y = 0;     // texel of the bitmap's top-left corner
        bool placed = false;  // false: no room left (logged by the drawer), or empty
    };

    GlyphAtlas(const Font& font, int pixelSize);

    // The glyph (a glyph index, see Font::glyphIndex), rasterised now if new.
    const Glyph& glyph(int glyphIndex);

    int pixelSize() const { return pixelSize_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The picture; one released since its upload is painted again, whole.
    const std::vector<uint8_t>& pixels();
    // Unique for the life of the process: the drawer keys its texture on it.
    uint64_t serial() const { return serial_; }
    // Some glyph did not fit: the atlas is at its largest and full.
    bool overflowed() const { return overflowed_; }

    // A glyph was drawn in since the last markUploaded() (the drawer uploads
    // the whole picture again).
    bool dirty() const { return dirty_; }
    void markUploaded() { dirty_ = false; }
    // Frees the picture once the drawer's texture holds it: new glyphs and
    // pixels() paint every glyph in again, to the same bytes.
    void releasePixels();

private:
    bool reserve(int w, int h, int* x, int* y);
    void repaint();

    const Font& font_;
    int pixelSize_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<int, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool dirty_ = false;
    bool overflowed_ = false;
    uint64_t serial_;
};

class Font {
public:
    // The asset loader. Throws ContentError naming the file when it cannot be
    // read or is not a TrueType/OpenType font.
    static std::unique_ptr<Font> loadAsset(Assets& assets, const std::string& path);
    // A font from the bytes of a .ttf file; `name` is used in messages.
    static std::unique_ptr<Font> fromBytes(std::vector<uint8_t> ttf, const std::string& name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }

    // The glyph index of a code point; 0 when the font has none (drawn as the
    // font's missing-glyph box).
    int glyphIndex(char32_t codepoint) const;

    // Vertical metrics at a pixel size: ascent above the baseline (positive),
    // descent below it (negative), and the baseline-to-baseline step.
    float ascent(float pixelSize) const;
    float descent(float pixelSize) const;
    float lineHeight(float pixelSize) const;

    // How far the pen moves after a glyph, and the kerning between a pair
    // (usually negative: "AV" sits closer than "A" then "V").
    float advance(int glyph, float pixelSize) const;
    float kerning(int left, int right, float pixelSize) const;
    // The pen's travel across one line of text (advances and kerning; a line
    // break ends the measure).
    float lineWidth(std::string_view utf8, float pixelSize) const;

    // The glyph's bitmap box at a whole pixel size.
    GlyphBox glyphBox(int glyph, int pixelSize) const;
    // Rasterises a glyph at a pixel size into `out` (width x height of its
    // box, `stride` bytes a row).
    void rasterise(int glyph, int pixelSize, uint8_t* out, int stride) const;

    // The atlas of a pixel size, made on first use; dropAtlas frees it (the
    // drawer does, for sizes unused a while).
    GlyphAtlas& atlas(int pixelSize);
    void dropAtlas(int pixelSize);
    size_t atlasCount() const { return atlases_.size(); }

private:
    Font();
    float scale(float pixelSize) const;

    std::string name_;
    std::vector<uint8_t> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;  // font units
    int asciiGlyphs_[128] = {};                   // looked up once: most text is ASCII
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

}  // namespace engine
