/*
 * Turns a world's widgets into one buffer of coloured triangles and draws them over the current
 * target, back to front. Each frame draw() takes the list from UiSystem, emits vertices for images
 * and texts while useTextures() cuts them into batches, uploads the glyph atlases and then issues
 * the draws. Fonts, pictures and GL textures stay cached in Impl between frames, and sweep() frees
 * textures long unused. hidesView() reads the same widget list to tell whether one opaque image
 * covers the whole target. Drawing and initialising need a current GL context, as does destruction
 * once init() has succeeded.
 */
#include "engine/render/UiOverlay.h"

// epoxy must come before any header that declares GL itself.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Material.h"
#include "engine/render/MipChain.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Used for an empty font name and in place of a font that can't be loaded.
constexpr const char* kDefaultFont = "fonts/DejaVuSans-Bold.ttf";
// Glyphs bigger than this are baked at this size and drawn scaled: an atlas
// still holds a word of them.
constexpr int kMaxBakePixels = 320;
// GPU copies (and glyph atlases) unused this many frames are freed.
constexpr uint64_t kEvictAfterFrames = 600;
// The age test runs only on multiples of this. A texture last used in frame 1 is past 600 frames
// at 602 and is freed in frame 720.
constexpr uint64_t kSweepEveryFrames = 120;
// Slack for float jitter when a line's width is compared with its rect.
constexpr float kFitSlack = 0.5f;

// ---------------------------------------------------------------- layout

// Breaks text into lines at `pixelSize`; maxWidth <= 0 never wraps.
void breakLines(const Font& font, std::string_view text, float px, float maxWidth,
                std::vector<TextLayout::Line>& lines) {
    // Lines are byte ranges into the text, not copies. At least one comes out, even for empty
    // text.
    lines.clear();
    // Trailing spaces are cut before measuring, so they don't shift centred or right-aligned
    // lines.
    const auto push = [&](size_t begin, size_t end) {
        while (end > begin && text[end - 1] == ' ') --end;
        lines.push_back({begin, end, font.lineWidth(text.substr(begin, end - begin), px)});
    };
    constexpr size_t kNone = std::string_view::npos;
    size_t lineBegin = 0, lastSpace = kNone;
    float width = 0;
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        // nextCodepoint() moves i past the whole UTF-8 sequence, so the start is kept for use as
        // the end of a line.
        const size_t at = i;
        const char32_t cp = nextCodepoint(text, i);
        // A newline breaks even where nothing precedes it: "a\n\nb" gives three lines, the middle
        // one empty.
        if (cp == '\n') {
            push(lineBegin, at);
            lineBegin = i;
            lastSpace = kNone;
            width = 0;
            prev = -1;
            continue;
        }
        const int g = font.glyphIndex(cp);
        // prev is -1 at the start of a line, so no kerning is taken across a break.
        const float step = font.advance(g, px) + (prev >= 0 ? font.kerning(prev, g, px) : 0);
        if (cp == ' ') {
            // A space is only remembered as a place to break and never starts a new line itself,
            // so spaces may hang past the edge until they are trimmed.
            lastSpace = at;
        } else if (maxWidth > 0 && lastSpace != kNone && width + step > maxWidth + kFitSlack) {
            // With letters and spaces 10 wide, no kerning and a width of 50, "aaa bbb" reaches 60
            // at the second b. The line ends at the space and the next starts with "bb", 20 wide.
            // A word with no space before it on its line is never split and may run over.
            push(lineBegin, lastSpace);
            lineBegin = lastSpace + 1;
            lastSpace = kNone;
            // i is already past the current character, so this measurement includes it, and the
            // continue keeps its step from being added twice.
            width = font.lineWidth(text.substr(lineBegin, i - lineBegin), px);
            prev = g;
            continue;
        }
        width += step;
        prev = g;
    }
    push(lineBegin, text.size());
}

// Leaves the lines broken for px in `lines`, whether or not they fit.
bool fits(const Font& font, std::string_view text, int px, const ScreenRect& rect,
          std::vector<TextLayout::Line>& lines) {
    const float fpx = static_cast<float>(px);
    breakLines(font, text, fpx, rect.size.x, lines);
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    // Wrapping can't shorten a single long word, so the widest line is tested as well as the
    // height of all lines together.
    return widest <= rect.size.x + kFitSlack &&
           static_cast<float>(lines.size()) * font.lineHeight(fpx) <= rect.size.y + kFitSlack;
}

}  // namespace

// Replaces everything in `out` and reuses its storage. Glyph positions are pen points on the
// baseline with y up. Text larger than the rect is neither clipped nor shrunk here.
void layoutText(const Font& font, std::string_view text, int pixelSize, const ScreenRect& rect,
                TextAnchor alignment, TextLayout& out) {
    out.glyphs.clear();
    out.pixelSize = std::max(pixelSize, 1);
    const float px = static_cast<float>(out.pixelSize);
    breakLines(font, text, px, rect.size.x, out.lines);
    const float lineHeight = font.lineHeight(px), ascent = font.ascent(px);
    out.width = 0;
    for (const auto& l : out.lines) out.width = std::max(out.width, l.width);
    out.height = static_cast<float>(out.lines.size()) * lineHeight;

    // Anchors count along rows of three from the top left: value 5 gives column 2 and row 1, the
    // right edge at middle height.
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // The upper edge of the whole block. Text too tall for the rect runs out below when
    // top-aligned, above when bottom-aligned, and on both sides when centred.
    const float top = row == 0   ? rect.max().y
                      : row == 1 ? rect.center().y + out.height * 0.5f
                                 : rect.min.y + out.height;
    for (size_t k = 0; k < out.lines.size(); ++k) {
        const TextLayout::Line& line = out.lines[k];
        // Baselines fall on whole pixels. With top 100, ascent 15 and line height 20 they are 85,
        // 65, 45.
        const float baseline = std::round(top - ascent - static_cast<float>(k) * lineHeight);
        const float left = column == 0   ? rect.min.x
                           : column == 1 ? rect.center().x - line.width * 0.5f
                                         : rect.max().x - line.width;
        float pen = 0;
        int prev = -1;
        const std::string_view s = text.substr(line.begin, line.end - line.begin);
        for (size_t i = 0; i < s.size();) {
            const int g = font.glyphIndex(nextCodepoint(s, i));
            if (prev >= 0) pen += font.kerning(prev, g, px);
            // Only the placed position is rounded. The pen keeps its fraction, so rounding errors
            // don't add up along a line.
            out.glyphs.push_back({g, {std::round(left + pen), baseline}});
            pen += font.advance(g, px);
            prev = g;
        }
    }
}

// Gives the size in target pixels. With bestFit it is the largest size tried that fits, or the
// minimum if even that overflows. `scratch` ends up with the lines of the last size tried, which
// need not be the one returned, so the caller lays the text out again.
int textPixelSize(const Font& font, const Text& text, const ScreenRect& rect, float scale,
                  TextLayout& scratch) {
    const auto pixels = [&](int units) {
        // Font units times the canvas scale, at least one pixel: 14 units at a scale of 1.5 give
        // 21.
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(units) * scale)));
    };
    if (!text.bestFit) return pixels(text.fontSize);
    // A maximum below the minimum is raised to it, so the search range is never reversed.
    int lo = pixels(text.minSize), hi = std::max(lo, pixels(text.maxSize));
    if (fits(font, text.text, hi, rect, scratch.lines)) return hi;
    if (!fits(font, text.text, lo, rect, scratch.lines)) return lo;
    // fits(lo) holds and fits(hi) does not.
    while (hi - lo > 1) {
        // Bisection, which takes it that a size under a fitting one fits too. Between 10 and 40
        // with 22 the largest that fits, it tries 25, 17, 21, 23 and 22, then stops with lo at 22
        // and hi at 23.
        const int mid = lo + (hi - lo) / 2;
        (fits(font, text.text, mid, rect, scratch.lines) ? lo : hi) = mid;
    }
    return lo;
}

// ---------------------------------------------------------------- fill geometry

void fillTriangles(const Image& image, const ScreenRect& rect, std::vector<FillVertex>& out) {
    // An empty rect yields no triangles, which also keeps uvOf() from dividing by zero.
    if (rect.size.x <= 0 || rect.size.y <= 0) return;
    const auto uvOf = [&](Vec2 p) {
        // v runs down while y runs up: the rect's top left is (0, 0) and its bottom right (1, 1).
        return Vec2((p.x - rect.min.x) / rect.size.x, (rect.max().y - p.y) / rect.size.y);
    };
    const auto vertex = [&](Vec2 p) { out.push_back({p, uvOf(p)}); };

    if (image.type != Image::Type::Filled || image.fillMethod != Image::FillMethod::Radial360) {
        // The corners come from the filled part but their uv is measured over the whole rect, so a
        // partial fill crops the sprite and doesn't squeeze it.
        const ScreenRect r = image.filledRect(rect);
        if (r.size.x <= 0 || r.size.y <= 0) return;
        const Vec2 bl = r.min, tr = r.max(), br{tr.x, bl.y}, tl{bl.x, tr.y};
        for (Vec2 p : {bl, br, tr, bl, tr, tl}) vertex(p);
        return;
    }

    const float amount = image.fillAmount();
    if (amount <= 0) return;
    constexpr float kPi = std::numbers::pi_v<float>;
    // Origins sit at the middle of an edge: bottom, right, top, left.
    const float start = -kPi / 2 + static_cast<float>(image.fillOrigin) * kPi / 2;
    const float dir = image.fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns negative
    const float sweep = amount * 2 * kPi;
    const Vec2 centre = rect.center(), half = rect.size * 0.5f;
    // The point of the rect's outline at an angle, the rect taken as a square.
    const auto edge = [&](float angle) {
        // Dividing by the larger component moves the point from the circle out to a square of
        // half-side 1, and `half` stretches that to the rect. At 45 degrees (0.71, 0.71) becomes
        // (1, 1), so the corners are met exactly at any aspect ratio.
        const Vec2 d{std::cos(angle), std::sin(angle)};
        return centre + d / std::max(std::abs(d.x), std::abs(d.y)) * half;
    };
    Vec2 prev = edge(start);
    // From an edge's middle, the corners come at an eighth of a turn and then
    // every quarter.
    for (float along = kPi / 4; along < sweep; along += kPi / 2) {
        // Each corner passed closes one triangle of a fan around the centre. An amount of 0.5
        // passes two corners and gives three triangles with the closing one; a full turn passes
        // four and gives five.
        const Vec2 corner = edge(start + dir * along);
        for (Vec2 p : {centre, prev, corner}) vertex(p);
        prev = corner;
    }
    // The last wedge ends at the exact angle, which for a full turn is the starting point again.
    const Vec2 last = edge(start + dir * sweep);
    for (Vec2 p : {centre, prev, last}) vertex(p);
}

// ---------------------------------------------------------------- the pass

namespace {

// Positions are target pixels counted from the bottom left. On an 800 by 600 target (0, 0) becomes
// (-1, -1) and (400, 300) becomes (0, 0).
const char* const kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uTargetSize;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 flat colour, 1 glyph coverage (uv in atlas texels), 2 sprite,
// 3 the sprite's alpha only (its shadow). Flat colours, glyphs and sprites
// each have a program of their own: a software rasteriser samples every
// texture a shader names for every pixel, and full-screen panels are flat.
const char* const kFlatFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vColor;  // premultiplied
}
)";

// The uv is divided by the texture's size only here. Vertices written early in a frame therefore
// stay right if the atlas has grown by the time it is uploaded. Coverage sits in red, the one
// channel of the GL_R8 atlas.
const char* const kGlyphFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uGlyphs;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vColor * texture(uGlyphs, vUv / vec2(textureSize(uGlyphs, 0))).r;
}
)";

// The threshold lies midway between modes 2 and 3. All corners of a triangle carry the same mode,
// so interpolation doesn't blur it. Using the sprite's alpha in all four channels gives its
// outline in the shadow's colour.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uSprite;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 sprite = texture(uSprite, vUv);
    oColor = vColor * (vMode < 2.5 ? sprite : vec4(sprite.a));
}
)";

// These values reach the shaders as plain numbers, so the threshold in kSpriteFragment depends on
// them.
enum Mode : uint8_t { kFlat = 0, kGlyph = 1, kSprite = 2, kSpriteAlpha = 3 };
// Which program draws a batch.
enum Pass : uint8_t { kFlatPass = 0, kGlyphPass = 1, kSpritePass = 2, kPasses = 3 };
// init() ties the samplers to these units once, and later binds must use the same ones.
constexpr GLint kGlyphUnit = 0, kSpriteUnit = 1;

// The attribute pointers set in init() describe this layout: 16 bytes of floats, 4 of colour, 1 of
// mode and 3 of padding.
struct UiVertex {
    float x, y, u, v;
    uint8_t color[4];  // premultiplied
    uint8_t mode, pad[3];
};
static_assert(sizeof(UiVertex) == 24);

// A run of vertices drawn with one program and its texture.
struct Batch {
    // Index of the first vertex. A batch ends where the next begins, or at the end of the buffer,
    // so no count is stored.
    size_t first = 0;
    Pass pass = kFlatPass;
    const GlyphAtlas* atlas = nullptr;
    GLuint sprite = 0;
};

// The font and size are kept beside the texture so that sweep() can drop the font's own atlas with
// it. The font pointer is borrowed from fontsByPath.
struct GpuAtlas {
    GLuint name = 0;
    int height = 0;
    uint64_t lastUsed = 0;
    Font* font = nullptr;
    int pixelSize = 0;
};

struct GpuSprite {
    GLuint name = 0;
    uint64_t lastUsed = 0;
};

// Adding a half rounds to nearest: 0.5 becomes 128. Values outside 0 to 1 are clamped first.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

// Case counts, and a name that is nothing but the extension doesn't match.
bool hasFontExtension(const std::string& name) {
    const auto ends = [&](const char* ext) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0;
    };
    return ends(".ttf") || ends(".otf");
}

}  // namespace

struct UiOverlay::Impl {
    // ---- GL objects
    bool tried = false, ready = false, es = false;
    // Borrowed, and read only while init() builds the programs.
    GlProgramCache* programCache = nullptr;
    std::string initError;
    GLuint programs[kPasses] = {0, 0, 0};
    GLuint vao = 0, vbo = 0;
    GLint uTargetSize[kPasses] = {-1, -1, -1};
    // The buffer's capacity, which grows and never shrinks.
    size_t vboBytes = 0;

    // ---- per frame, kept for their storage
    std::vector<WidgetDraw> draws;
    std::vector<UiVertex> vertices;
    std::vector<Batch> batches;
    std::vector<FillVertex> fill;
    // Each atlas used this frame, listed once, with the font it came from.
    std::vector<std::pair<GlyphAtlas*, Font*>> usedAtlases;
    TextLayout layout, fitScratch;

    // ---- caches
    const Assets* assets = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Font>> fontsByPath;  // null: unreadable
    // Points into fontsByPath, which owns the fonts, so the two are cleared together.
    std::unordered_map<std::string, Font*> fontsByName;
    std::unordered_map<std::string, const TextureImage*> spritesByPath;  // null: unreadable
    std::unordered_map<uint64_t, GpuAtlas> atlasTextures;                // by atlas serial
    std::unordered_map<uint64_t, GpuSprite> spriteTextures;              // by picture serial
    // Not cleared when the assets change, so a line is written once in the overlay's life.
    std::unordered_set<std::string> logged;
    std::vector<uint8_t> uploadScratch;
    uint64_t frame = 0;
    OverlayStats stats;

    // Before init() succeeds there is nothing to free: a failed init() has already deleted its
    // programs.
    ~Impl() {
        if (!ready) return;
        for (auto& [serial, t] : atlasTextures) glDeleteTextures(1, &t.name);
        for (auto& [serial, t] : spriteTextures) glDeleteTextures(1, &t.name);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        for (GLuint p : programs) glDeleteProgram(p);
    }

    bool init(std::string* error);
    void draw(World& world, int width, int height);
    bool hidesView(World& world, int width, int height);

    // Drawing repeats every frame, so one missing file would otherwise write the same line each
    // time.
    void logOnce(World& world, const std::string& line) {
        if (logged.insert(line).second) world.log().write(line);
    }
    void forgetAssetsIfChanged(World& world);
    Font* font(World& world, const std::string& name);
    Font* loadFont(World& world, const std::string& path);
    const TextureImage* sprite(World& world, const std::string& path);
    GLuint spriteTexture(const TextureImage& picture);
    void uploadAtlas(GlyphAtlas& atlas, Font& font);
    void sweep();

    // ---- building the frame's triangles
    void useTextures(const GlyphAtlas* atlas, GLuint sprite);
    void push(Vec2 p, Vec2 uv, const uint8_t color[4], Mode mode) {
        vertices.push_back(
            {p.x, p.y, uv.x, uv.y, {color[0], color[1], color[2], color[3]}, mode, {}});
    }
    bool emitImage(World& world, const WidgetDraw& d, const Image& image);
    bool emitText(World& world, const WidgetDraw& d, const Text& text);
    void emitGlyphs(World& world, GlyphAtlas& atlas, float ratio, Vec2 offset,
                    const uint8_t color[4]);
};

// Everything that points into the former Assets or at fonts loaded from it must go, including the
// atlas textures, whose font pointers sweep() would follow. Sprite textures stay: they are found
// by serial, hold no pointer and age out through sweep().
void UiOverlay::Impl::forgetAssetsIfChanged(World& world) {
    if (&world.assets() == assets) return;
    assets = &world.assets();
    for (auto& [serial, t] : atlasTextures) glDeleteTextures(1, &t.name);
    atlasTextures.clear();
    fontsByName.clear();
    fontsByPath.clear();
    spritesByPath.clear();
}

// A failed load is stored as null as well, so an unreadable file is tried once and not every
// frame.
Font* UiOverlay::Impl::loadFont(World& world, const std::string& path) {
    if (auto it = fontsByPath.find(path); it != fontsByPath.end()) return it->second.get();
    std::unique_ptr<Font> f;
    try {
        // Kept here, not among the shared assets: drawing bakes glyphs into it.
        f = Font::loadAsset(world.assets(), path);
    } catch (const ContentError& e) {
        logOnce(world, std::string("widgets: ") + e.what());
    }
    return fontsByPath.emplace(path, std::move(f)).first->second.get();
}

// "Title" leads to fonts/Title.ttf, while "Title.otf" keeps its extension. The result is null only
// if the default font fails too. The overlay owns the font, and the pointer holds until a world
// with other assets is used.
Font* UiOverlay::Impl::font(World& world, const std::string& name) {
    forgetAssetsIfChanged(world);
    if (auto it = fontsByName.find(name); it != fontsByName.end()) return it->second;
    Font* f = nullptr;
    if (name.empty()) {
        f = loadFont(world, kDefaultFont);
    } else {
        f = loadFont(world, "fonts/" + name + (hasFontExtension(name) ? "" : ".ttf"));
        if (!f) {
            logOnce(world, "widgets: the font \"" + name + "\" stands in as " + kDefaultFont);
            f = loadFont(world, kDefaultFont);
        }
    }
    // Stored under the name asked for even when the default stands in, so the fallback is worked
    // out once per name.
    fontsByName.emplace(name, f);
    return f;
}

// Doesn't check for changed assets itself, so forgetAssetsIfChanged() must run first, as draw()
// and hidesView() see to. Null means the picture can't be loaded.
const TextureImage* UiOverlay::Impl::sprite(World& world, const std::string& path) {
    if (auto it = spritesByPath.find(path); it != spritesByPath.end()) return it->second;
    const TextureImage* picture = nullptr;
    try {
        picture = &world.assets().get<TextureImage>(path);
    } catch (const ContentError& e) {
        logOnce(world, std::string("widgets: ") + e.what() + "; the image is not drawn");
    }
    spritesByPath.emplace(path, picture);
    return picture;
}

GLuint UiOverlay::Impl::spriteTexture(const TextureImage& picture) {
    // A new entry starts with name 0, which marks it as not uploaded yet. The stamp is renewed on
    // every use to keep sweep() away.
    GpuSprite& t = spriteTextures[picture.serial()];
    t.lastUsed = frame;
    if (t.name) return t.name;
    // Premultiplied once here, so filtering and mipmaps never pull colour out
    // of transparent texels.
    const std::vector<uint8_t>& rgba = picture.rgba();
    uploadScratch.resize(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Adding 127 makes the division round to nearest: 200 at alpha 128 is 25600 / 255, stored
        // as 100.
        for (size_t c = 0; c < 3; ++c)
            uploadScratch[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
        uploadScratch[i + 3] = static_cast<uint8_t>(a);
    }
    glGenTextures(1, &t.name);
    glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, uploadScratch.data());
    // From here on only the premultiplied copy is read, not the picture's own pixels.
    picture.releasePixels();
    // The levels below made here, not by the driver (MipChain.h), where the
    // sides halve evenly.
    std::vector<uint8_t> below;
    int w = picture.width(), h = picture.height(), level = 0;
    bool made = true;
    while (made && (w > 1 || h > 1)) {
        // Writes the halved size back to w and h, which the upload below uses. An 8 by 8 picture
        // gets levels of 4, 2 and 1. If a step fails the loop ends, and glGenerateMipmap rebuilds
        // all levels under the first.
        made = halvePicture(uploadScratch.data(), w, h, below, &w, &h);
        if (made) {
            glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         below.data());
            // The level just made becomes the source of the next.
            uploadScratch.swap(below);
        }
    }
    if (!made) glGenerateMipmap(GL_TEXTURE_2D);
    // Pictures come rarely and some are large (an ad card): no scratch kept.
    std::vector<uint8_t>().swap(uploadScratch);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++stats.uploads;
    return t.name;
}

// Must run after the frame's texts have been emitted, since emitting them is what bakes glyphs,
// and before the draws look up the texture.
void UiOverlay::Impl::uploadAtlas(GlyphAtlas& atlas, Font& font) {
    auto [it, made] = atlasTextures.try_emplace(atlas.serial());
    GpuAtlas& t = it->second;
    t.lastUsed = frame;
    t.font = &font;
    // Skips the upload when the texture exists, the height is the same and no glyph has been added
    // since.
    if (!made && t.height == atlas.height() && !atlas.dirty()) return;
    glActiveTexture(GL_TEXTURE0 + kGlyphUnit);
    // Rows are one byte a texel, so a width that is no multiple of four would be misread under
    // GL's default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New glyphs go into a new texture, whole: writing into the one the frame
    // before still reads would make a rasteriser that draws on threads of its
    // own (llvmpipe) stop until that frame is done. The old one is freed once
    // the driver is through with it.
    if (!made) glDeleteTextures(1, &t.name);
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.pixels().data());
    t.pixelSize = atlas.pixelSize();
    t.height = atlas.height();
    atlas.markUploaded();
    atlas.releasePixels();
    ++stats.uploads;
}

// Runs once the frame's textures carry the current stamp, so nothing the waiting batches refer to
// is freed.
void UiOverlay::Impl::sweep() {
    if (frame % kSweepEveryFrames != 0) return;
    for (auto it = atlasTextures.begin(); it != atlasTextures.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.name);
            if (it->second.font) it->second.font->dropAtlas(it->second.pixelSize);
            it = atlasTextures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = spriteTextures.begin(); it != spriteTextures.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.name);
            it = spriteTextures.erase(it);
        } else {
            ++it;
        }
    }
}

// Tries once: later calls repeat the first result and its error, so a failed build isn't attempted
// again each frame.
bool UiOverlay::Impl::init(std::string* error) {
    if (tried) {
        if (error && !ready) *error = initError;
        return ready;
    }
    tried = true;
    es = !epoxy_is_desktop_gl();
    const char* const fragments[kPasses] = {kFlatFragment, kGlyphFragment, kSpriteFragment};
    const char* const names[kPasses] = {"widget (flat)", "widget (glyph)", "widget (sprite)"};
    for (int i = 0; i < kPasses; ++i) {
        programs[i] =
            buildGlProgram(es, kVertex, fragments[i], names[i], &initError, "", programCache);
        if (!programs[i]) {
            // Programs built before the failing one are deleted and zeroed, so a failed start
            // holds no GL objects.
            for (GLuint& p : programs) {
                if (p) glDeleteProgram(p);
                p = 0;
            }
            if (error) *error = initError;
            return false;
        }
        uTargetSize[i] = glGetUniformLocation(programs[i], "uTargetSize");
        glUseProgram(programs[i]);
        // The program must be in use for glUniform1i to reach it. A sampler the program lacks has
        // location -1, which GL ignores, so all three share this code.
        glUniform1i(glGetUniformLocation(programs[i], "uGlyphs"), kGlyphUnit);
        glUniform1i(glGetUniformLocation(programs[i], "uSprite"), kSpriteUnit);
    }
    glUseProgram(0);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so vbo has to be bound before the
    // pointers are set.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: bytes 0 to 255 arrive as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          at(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    // Not normalised: mode 3 arrives as 3.0, as the shader's threshold needs.
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(UiVertex),
                          at(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ready = true;
    return true;
}

// Call this before pushing the vertices it is meant for. Only neighbours are merged, because
// sorting by texture would change what covers what: flat, flat, glyph, flat makes three batches.
void UiOverlay::Impl::useTextures(const GlyphAtlas* atlas, GLuint spriteName) {
    const Pass pass = atlas ? kGlyphPass : spriteName ? kSpritePass : kFlatPass;
    if (!batches.empty()) {
        const Batch& b = batches.back();
        if (b.pass == pass && b.atlas == atlas && b.sprite == spriteName) return;
    }
    batches.push_back({vertices.size(), pass, atlas, spriteName});
}

// Returns whether it added triangles. An image whose sprite can't be loaded is left out with its
// shadow; one that names no sprite is a flat colour.
bool UiOverlay::Impl::emitImage(World& world, const WidgetDraw& d, const Image& image) {
    GLuint tex = 0;
    if (!image.sprite.empty()) {
        const TextureImage* picture = sprite(world, image.sprite);
        if (!picture) return false;
        tex = spriteTexture(*picture);
    }
    fill.clear();
    fillTriangles(image, d.rect, fill);
    if (fill.empty()) return false;
    useTextures(nullptr, tex);
    const auto emit = [&](Vec2 offset, const Color& c, Mode mode) {
        const uint8_t color[4] = {toByte(c.r * c.a), toByte(c.g * c.a), toByte(c.b * c.a),
                                  toByte(c.a)};
        for (const FillVertex& v : fill) push(v.position + offset, v.uv, color, mode);
    };
    // The shadow goes in first and so lies under the image. Its mode shares the sprite program and
    // texture, so both stay in one batch.
    if (const Shadow* s = d.shadow) {
        Color c = s->effectColor;
        // A shadow of alpha 0.5 on a graphic of alpha 0.5 ends up at 0.25 and fades with it.
        if (s->useGraphicAlpha) c.a *= d.color.a;
        emit(glm::round(s->effectDistance * d.scale), c, tex ? kSpriteAlpha : kFlat);
    }
    emit(Vec2(0), d.color, tex ? kSprite : kFlat);
    return true;
}

// Draws the glyphs last placed in `layout`, so layoutText() must have run for this text. `offset`
// shifts the whole text, as its shadow needs.
void UiOverlay::Impl::emitGlyphs(World& world, GlyphAtlas& atlas, float ratio, Vec2 offset,
                                 const uint8_t color[4]) {
    for (const TextLayout::Placed& p : layout.glyphs) {
        const GlyphAtlas::Glyph& g = atlas.glyph(p.glyph);
        // A glyph without a place is skipped quietly unless the atlas has overflowed.
        if (!g.placed) {
            if (atlas.overflowed())
                logOnce(world, "widgets: the glyph atlas of " + std::to_string(atlas.pixelSize()) +
                                   " pixels is full; some letters are not drawn");
            continue;
        }
        // ratio enlarges the box but not the uv: at a ratio of 2, a box 10 texels wide covers 20
        // pixels.
        const Vec2 topLeft = p.pen + offset + Vec2(g.box.left, g.box.top) * ratio;
        const Vec2 size = Vec2(g.box.width, g.box.height) * ratio;
        const float x0 = topLeft.x, x1 = topLeft.x + size.x, y1 = topLeft.y,
                    y0 = topLeft.y - size.y;
        const float u0 = static_cast<float>(g.x), u1 = static_cast<float>(g.x + g.box.width);
        const float v0 = static_cast<float>(g.y), v1 = static_cast<float>(g.y + g.box.height);
        // Atlas rows run downwards and y runs up, so the lower edge takes the larger v.
        push({x0, y0}, {u0, v1}, color, kGlyph);
        push({x1, y0}, {u1, v1}, color, kGlyph);
        push({x1, y1}, {u1, v0}, color, kGlyph);
        push({x0, y0}, {u0, v1}, color, kGlyph);
        push({x1, y1}, {u1, v0}, color, kGlyph);
        push({x0, y1}, {u0, v0}, color, kGlyph);
    }
}

bool UiOverlay::Impl::emitText(World& world, const WidgetDraw& d, const Text& text) {
    if (text.text.empty()) return false;
    Font* f = font(world, text.font);
    if (!f) return false;
    const int px = textPixelSize(*f, text, d.rect, d.scale, fitScratch);
    layoutText(*f, text.text, px, d.rect, text.alignment, layout);
    // Text of 480 pixels is baked at 320 and drawn at a ratio of 1.5. Up to 320 the ratio is 1.
    const int bakePx = std::min(px, kMaxBakePixels);
    GlyphAtlas& atlas = f->atlas(bakePx);
    const std::pair<GlyphAtlas*, Font*> use{&atlas, f};
    if (std::find(usedAtlases.begin(), usedAtlases.end(), use) == usedAtlases.end())
        usedAtlases.push_back(use);
    const float ratio = static_cast<float>(px) / static_cast<float>(bakePx);
    // Shadow and letters use the same atlas and so share a batch.
    useTextures(&atlas, 0);
    const size_t before = vertices.size();
    if (const Shadow* s = d.shadow) {
        Color c = s->effectColor;
        if (s->useGraphicAlpha) c.a *= d.color.a;
        const uint8_t color[4] = {toByte(c.r * c.a), toByte(c.g * c.a), toByte(c.b * c.a),
                                  toByte(c.a)};
        emitGlyphs(world, atlas, ratio, glm::round(s->effectDistance * d.scale), color);
    }
    const Color& c = d.color;
    const uint8_t color[4] = {toByte(c.r * c.a), toByte(c.g * c.a), toByte(c.b * c.a), toByte(c.a)};
    emitGlyphs(world, atlas, ratio, Vec2(0), color);
    // Text none of whose glyphs has a place in the atlas counts as not drawn. The empty batch this
    // can leave is skipped in draw().
    return vertices.size() > before;
}

// Stats are cleared and the frame counted before the early returns, so a call that draws nothing
// reports zeros.
void UiOverlay::Impl::draw(World& world, int width, int height) {
    stats = {};
    ++frame;
    if (width <= 0 || height <= 0) return;
    const UiSystem* ui = world.system<UiSystem>();
    if (!ui) return;
    if (!init(nullptr)) {
        logOnce(world, "widgets are not drawn: " + initError);
        return;
    }
    forgetAssetsIfChanged(world);

    // 1. The triangles of every graphic, back to front; textures on first use.
    ui->drawList(world, draws);
    vertices.clear();
    batches.clear();
    usedAtlases.clear();
    for (const WidgetDraw& d : draws) {
        bool drawn = false;
        if (d.graphic->kind() == GraphicKind::Image)
            drawn = emitImage(world, d, static_cast<const Image&>(*d.graphic));
        else
            drawn = emitText(world, d, static_cast<const Text&>(*d.graphic));
        if (drawn) ++stats.graphics;
    }
    // 2. Glyphs baked this frame go up once, after every text has asked for its own.
    for (auto [atlas, f] : usedAtlases) uploadAtlas(*atlas, *f);
    // Placed before the return below so that old textures are freed even while no widget is
    // visible.
    sweep();
    if (vertices.empty()) return;

    // 3. One buffer for the frame (orphaned, so the driver need not wait on the last one).
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Growth at least doubles the capacity: a full 100 KB buffer that needs 120 KB becomes 200 KB,
    // so slow growth doesn't resize it every frame.
    if (bytes > vboBytes) vboBytes = std::max(bytes, vboBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());

    // 4. The draws.
    glViewport(0, 0, width, height);
    // The widgets' order alone decides what is on top, so depth is neither tested nor written.
    // Culling is off because clockwise radial fills wind the other way. These settings stay in
    // force when draw() returns.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colours are already multiplied by alpha, hence GL_ONE: white at alpha 0.5 over black gives
    // 0.5. The factors for alpha leave the target's own alpha as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (int i = 0; i < kPasses; ++i) {
        glUseProgram(programs[i]);
        glUniform2f(uTargetSize[i], static_cast<float>(width), static_cast<float>(height));
    }
    glBindVertexArray(vao);
    int current = -1;
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch& b = batches[i];
        const size_t end = i + 1 < batches.size() ? batches[i + 1].first : vertices.size();
        // Drops batches that got no vertices.
        if (end == b.first) continue;
        if (current != b.pass) {
            current = b.pass;
            glUseProgram(programs[current]);
        }
        if (b.atlas) {
            glActiveTexture(GL_TEXTURE0 + kGlyphUnit);
            // Looked up only now, because uploadAtlas() may have replaced the texture after the
            // batch was made.
            glBindTexture(GL_TEXTURE_2D, atlasTextures[b.atlas->serial()].name);
        }
        if (b.sprite) {
            glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
            glBindTexture(GL_TEXTURE_2D, b.sprite);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first),
                     static_cast<GLsizei>(end - b.first));
        ++stats.drawCalls;
    }
    stats.triangles = static_cast<int>(vertices.size() / 3);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Ends on the glyph unit, which is 0, so unit 0 is left active.
    for (GLint unit : {kSpriteUnit, kGlyphUnit}) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

// Errs towards false: images are judged one at a time, so two panels that cover half the target
// each don't count. It needs init(), since widgets that can't be drawn hide nothing. Neither the
// stats nor the frame count change, and draw() fills the list afresh.
bool UiOverlay::Impl::hidesView(World& world, int width, int height) {
    const UiSystem* ui = world.system<UiSystem>();
    if (!ui || width <= 0 || height <= 0 || !init(nullptr)) return false;
    forgetAssetsIfChanged(world);
    ui->drawList(world, draws);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const WidgetDraw& d : draws) {
        if (d.graphic->kind() != GraphicKind::Image || d.color.a < 1) continue;
        const Image& image = static_cast<const Image&>(*d.graphic);
        // A full radial or bar fill still covers its rect; anything less leaves a gap.
        if (image.type == Image::Type::Filled && image.fillAmount() < 1) continue;
        if (d.rect.min.x > 0 || d.rect.min.y > 0 || d.rect.max().x < w || d.rect.max().y < h)
            continue;
        if (!image.sprite.empty()) {
            const TextureImage* picture = sprite(world, image.sprite);
            // A picture that failed to load won't be drawn, so it can't hide the view. Nothing is
            // uploaded for this test.
            if (!picture || !picture->opaque()) continue;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- public face

UiOverlay::UiOverlay() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
UiOverlay::~UiOverlay() = default;

bool UiOverlay::init(std::string* error) {
    return impl_->init(error);
}
// Takes effect only before the first init(), whether called directly or by the first draw or
// hidesView().
void UiOverlay::setProgramCache(GlProgramCache* cache) {
    impl_->programCache = cache;
}
void UiOverlay::drawOverlay(World& world, int width, int height) {
    impl_->draw(world, width, height);
}
bool UiOverlay::hidesView(World& world, int width, int height) {
    return impl_->hidesView(world, width, height);
}
// A reference to the counts of the latest drawOverlay(), overwritten by the next one.
const OverlayStats& UiOverlay::stats() const {
    return impl_->stats;
}
Font* UiOverlay::font(World& world, const std::string& name) {
    return impl_->font(world, name);
}

}  // namespace engine
