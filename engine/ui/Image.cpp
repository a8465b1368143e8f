/*
 * Holds the fill arithmetic of an image and the rules its loaded fields must meet. The setter
 * clamps the fill amount, while reflection binds the member directly, so the check rejects an
 * out-of-range value instead of correcting it.
 */
#include "engine/ui/Image.h"

#include <string>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace engine {

void Image::setFillAmount(float amount) {
    fillAmount_ = clamp01(amount);
}

ScreenRect Image::filledRect(const ScreenRect& r) const {
    if (type != Type::Filled || fillMethod == FillMethod::Radial360) return r;
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    ScreenRect out = r;
    out.size[axis] = r.size[axis] * fillAmount_;
    // Origin 1 keeps the far edge fixed: min 100, size 200 and amount 0.25 give size 50 and min
    // 100 + 200 - 50 = 250.
    if (fillOrigin == 1) out.min[axis] = r.min[axis] + r.size[axis] - out.size[axis];
    return out;
}

void Image::reflect(TypeBuilder<Image>& b) {
    reflectGraphic(b);
    b.field("sprite", &Image::sprite);
    b.field("type", &Image::type);
    // In a scene file the key "type" names the component, so files say imageType.
    b.field("imageType", &Image::type);
    b.field("fillMethod", &Image::fillMethod);
    b.field("fillOrigin", &Image::fillOrigin);
    b.field("fillClockwise", &Image::fillClockwise);
    b.field("fillAmount", &Image::fillAmount_);
    b.check([](Image& i) {
        if (!i.sprite.empty() && !i.world().assets().fileExists(i.sprite))
            throw CheckFailure{"sprite", "unknown picture \"" + i.sprite + "\""};
        if (i.fillAmount_ < 0 || i.fillAmount_ > 1)
            throw CheckFailure{"fillAmount", "must be from 0 to 1"};
        // The limit depends on the method: origin 3 passes for Radial360 but fails for Horizontal,
        // whose count is 2.
        const int n = originCount(i.fillMethod);
        if (i.fillOrigin < 0 || i.fillOrigin >= n)
            throw CheckFailure{"fillOrigin", "must be from 0 to " + std::to_string(n - 1) +
                                                 " for this fill method"};
    });
}

}  // namespace engine
