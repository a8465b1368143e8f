#pragma once
// The widget overlay: draws a world's widgets over the 3D view, as the
// renderer's OverlayPass. Each frame it takes UiSystem::drawList (back to
// front) and draws every graphic in it, in order:
//   Image  a flat colour, or its sprite (a picture under assets/) times the
//          colour; Filled images show their linear part or radial wedge
//   Text   UTF-8 in a TrueType font at fontSize x canvas scale pixels (or the
//          best fit), per alignment in its rect, glyphs baked at exactly that
//          pixel size so text stays crisp on dense screens
//   Shadow the graphic's shape again, first, offset and in effectColor
// Drawing blends premultiplied colour (pictures are premultiplied on upload,
// so filtered edges have no dark fringe) and keeps the target's alpha.
// Colours go to the target as authored (sRGB), as widgets are designed.
//
// Batching: one dynamic vertex buffer of triangles a frame, one draw for a
// run of graphics that share their textures (a font size's glyph atlas and a
// sprite sit on two units, flat colours need neither), so a screen costs a
// draw call or a few. Once its caches are warm it allocates nothing a frame.
//
// This header is GL-free; the layout and fill geometry below need no GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"

namespace engine {

class Font;
class GlProgramCache;
class Image;

// ---------------------------------------------------------------- text layout

struct TextLayout {
    struct Placed {
        int glyph = 0;  // glyph index in the font
        Vec2 pen{0};    // on the baseline, whole pixels, y up
    };
    struct Line {
        size_t begin = 0, end = 0;  // bytes of the text, trailing spaces left out
        float width = 0;            // pen travel, pixels
    };
    std::vector<Placed> glyphs;  // spaces included (they have empty boxes)
    std::vector<Line> lines;
    int pixelSize = 0;
    float width = 0;   // the widest line's, pixels
    float height = 0;  // lines x the font's line height, pixels
};

// Lays UTF-8 text out at `pixelSize` in `rect`. Lines break at '\n' and,
// where a line would be wider than the rect, at the last space before (a word
// wider than the rect stays whole and overflows). Each line sits left, centred
// or right per the alignment; the block of lines at the top, middle or bottom.
// The first baseline is the ascent below the block's top; each line a line
// height below the last. Pens snap to whole pixels so glyphs land on texels.
// Replaces `out`'s contents, reusing its storage.
void layoutText(const Font& font, std::string_view utf8, int pixelSize, const ScreenRect& rect,
                TextAnchor alignment, TextLayout& out);

// The pixel size a Text is drawn at in `rect` on a canvas of `scale` pixels
// per widget unit: fontSize x scale, or with bestFit the largest from
// minSize x scale to maxSize x scale at which its layout fits the rect (both
// ways), minSize x scale when none does. At least 1. `scratch` is reused.
int textPixelSize(const Font& font, const Text& text, const ScreenRect& rect, float scale,
                  TextLayout& scratch);

// ---------------------------------------------------------------- fill geometry

struct FillVertex {
    Vec2 position;  // pixels, y up
    Vec2 uv;        // across the picture: u right, v down from its top row
};

// Appends the triangles (three vertices each) an Image shows of `rect`: the
// rect, a linear fill's part of it (the picture cut, not squeezed), or a
// radial fill's wedge as a fan about the centre. The wedge's angles are taken
// on the rect as if it were square, so a quarter fill ends at an edge's middle
// and an eighth at a corner whatever the rect's shape. Nothing for an empty
// rect or fill.
void fillTriangles(const Image& image, const ScreenRect& rect, std::vector<FillVertex>& out);

// ---------------------------------------------------------------- the pass

// What the last drawOverlay() did.
struct OverlayStats {
    int graphics = 0;  // graphics drawn (a shadow counts with its graphic)
    int triangles = 0;
    int drawCalls = 0;
    int uploads = 0;  // textures made or updated (glyph atlases, sprites)
};

class UiOverlay final : public OverlayPass {
public:
    // Makes no GL object yet: the first drawOverlay() does, with the
    // renderer's context current.
    UiOverlay();
    // Frees its GL objects: the context it drew with must still be current.
    ~UiOverlay() override;
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    // Builds the program and buffers now (drawOverlay does when needed);
    // false with *error set when the shaders do not build. A pass that failed
    // logs it once and draws nothing.
    bool init(std::string* error);
    // Where its programs are kept between runs (GlProgram.h); set before the
    // first draw; it must outlive the overlay.
    void setProgramCache(GlProgramCache* cache);

    // Called by the renderer each frame, after the 3D view.
    void drawOverlay(World& world, int width, int height) override;
    // An Image drawn now covers the whole target opaquely: its colour's alpha
    // is 1, it is not cut by a fill, and it is a flat colour or a picture with
    // no transparent pixel.
    bool hidesView(World& world, int width, int height) override;

    const OverlayStats& stats() const;

    // The font a Text's `font` names: "" is DejaVuSans-Bold, "NAME" is
    // assets/fonts/NAME.ttf. A font that cannot be read is logged once and the
    // default stands in; nullptr when the default cannot be read either.
    Font* font(World& world, const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
