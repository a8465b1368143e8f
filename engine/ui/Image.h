#pragma once
// A picture or a flat colour in its widget rect. Filled images show only a
// part of it, `fillAmount` (0..1, clamped) of the way from `fillOrigin`:
//   Horizontal  origin 0 left, 1 right
//   Vertical    origin 0 bottom, 1 top
//   Radial360   a wedge about the centre from origin 0 bottom, 1 right, 2 top,
//               3 left, turning clockwise or not
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

    std::string sprite;  // a picture under assets/ ("ui/Coin.png"); empty: flat colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    GraphicKind kind() const override { return GraphicKind::Image; }

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);  // clamped to [0, 1]
    // The part of `rect` a linear fill shows; the whole rect when not filled
    // or for a radial fill (its wedge is the drawer's).
    ScreenRect filledRect(const ScreenRect& rect) const;
    // How many origins a fill method has.
    static int originCount(FillMethod m) { return m == FillMethod::Radial360 ? 4 : 2; }

    static void reflect(TypeBuilder<Image>& b);

private:
    float fillAmount_ = 1;
};

}  // namespace engine

LR_ENUM_NAMES(engine::Image::Type, {"Simple", 0}, {"Filled", 1});
LR_ENUM_NAMES(engine::Image::FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2});
