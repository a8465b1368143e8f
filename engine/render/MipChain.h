#pragma once
// The mip levels of an RGBA8 picture, made on the CPU. A GL driver that
// makes them itself compiles a drawing program for it, and a software
// rasteriser (Mesa's llvmpipe) keeps that in memory for good; these are the
// same bytes it makes: each side halved (at least 1), every pair of texels
// averaged rounding up, across first, then the two rows.
#include <cstdint>
#include <vector>

namespace engine {

// The level below a `width` x `height` picture (rows in either order: the
// filter is the same upside down) into `out`, its size into `outWidth` and
// `outHeight`. False, with nothing written, for a side that is odd and
// longer than 3, whose filter weighs texels by fractions this does not copy.
bool halvePicture(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                  int* outWidth, int* outHeight);

}  // namespace engine
