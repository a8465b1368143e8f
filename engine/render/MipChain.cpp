#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {
namespace {

// Where texel `i` of a side shrunk from `from` to `to` samples: its centre,
// scaled, falls on one texel (`second` == `first`) or halfway between two.
bool samples(int i, int from, int to, int* first, int* second) {
    const int at = (2 * i + 1) * from - to;  // twice the source position, in units of 1 / to
    const int whole = at / (2 * to), rest = at % (2 * to);
    if (rest != 0 && rest != to) return false;
    *first = whole;
    *second = rest == 0 ? whole : whole + 1;
    return true;
}

}  // namespace

bool halvePicture(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                  int* outWidth, int* outHeight) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<int> xs(static_cast<size_t>(w) * 2), ys(static_cast<size_t>(h) * 2);
    for (int x = 0; x < w; ++x)
        if (!samples(x, width, w, &xs[2 * x], &xs[2 * x + 1])) return false;
    for (int y = 0; y < h; ++y)
        if (!samples(y, height, h, &ys[2 * y], &ys[2 * y + 1])) return false;
    out.resize(static_cast<size_t>(w) * h * 4);
    const auto texel = [&](int x, int y, int c) {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const int x0 = xs[2 * x], x1 = xs[2 * x + 1], y0 = ys[2 * y], y1 = ys[2 * y + 1];
                const int top = (texel(x0, y0, c) + texel(x1, y0, c) + 1) >> 1;
                const int bottom = (texel(x0, y1, c) + texel(x1, y1, c) + 1) >> 1;
                out[(static_cast<size_t>(y) * w + x) * 4 + c] =
                    static_cast<uint8_t>((top + bottom + 1) >> 1);
            }
    *outWidth = w;
    *outHeight = h;
    return true;
}

}  // namespace engine
