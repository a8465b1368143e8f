#pragma once
// How a surface looks: a material asset ("materials/Gold.mat.json") and the
// pictures it may carry. GL-free: the renderer reads a material's fields when
// it draws (so a material changed in code shows at the next frame) and uploads
// a texture once, keyed by its serial.
//
// File keys (all optional):
//   "name"          default: the file's name without ".mat.json"
//   "color"         [r, g, b] or [r, g, b, a], sRGB 0..1; default white
//   "alpha"         0..1, the same as the colour's fourth value (give one of
//                   them); below 1 the material is blended and sorted
//   "emissive"      [r, g, b], added after lighting; default black
//   "shading"       "smooth" (default: the mesh's normals) or "flat" (one
//                   normal a triangle: the faceted low-poly look)
//   "unlit"         true: colour (and texture) as is, no light, no shadow
//   "texture"       a picture under assets/ (PNG), multiplied with the colour
//   "pattern"       a generated two-colour texture instead of a picture:
//                   {"type": "checker" or "stripes", "cells": 8,
//                    "colorA": [1, 1, 1], "colorB": [0.8, 0.8, 0.8],
//                    "direction": "u" or "v" (stripes only: across which
//                    texture axis the stripes repeat; default "u")}
//   "textureScale"  [u, v] repeats of the texture across a face; default [1, 1]
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Assets;
struct Pattern;

// An RGBA8 picture, rows top to bottom. As an asset, read from a PNG (or any
// picture stb_image reads) under assets/.
class TextureImage {
public:
    static std::unique_ptr<TextureImage> loadAsset(Assets& assets, const std::string& path);
    // A picture made in code; `rgba` holds width * height * 4 bytes.
    static std::unique_ptr<TextureImage> fromPixels(int width, int height,
                                                    std::vector<uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels; a picture read from a file whose pixels were released reads
    // the file again (white, logged once, if it can no longer be read), and a
    // pattern's are painted when first asked for, and again after a release.
    const std::vector<uint8_t>& rgba() const;
    // Frees the pixels of a picture read from a file or painted from a pattern
    // (a renderer calls it once the GPU holds its copy); a picture made from
    // given pixels keeps them.
    void releasePixels() const;
    uint64_t serial() const { return serial_; }
    // Every pixel has an alpha of 1.
    bool opaque() const { return opaque_; }

private:
    TextureImage();
    int width_ = 0, height_ = 0;
    bool opaque_ = true;
    mutable std::vector<uint8_t> rgba_;
    std::string source_;                           // the file it was read from, or empty
    std::function<std::vector<uint8_t>()> paint_;  // a pattern's painter, or empty
    mutable bool released_ = false;                // no pixels held (read or paint them again)
    friend std::unique_ptr<TextureImage> makePatternTexture(const Pattern& p);
    uint64_t serial_;
};

enum class Shading { Smooth = 0, Flat = 1 };

enum class PatternType { Checker, Stripes };

struct Pattern {
    PatternType type = PatternType::Checker;
    int cells = 8;  // squares a side, or stripes across the texture
    Color colorA{1, 1, 1, 1};
    Color colorB{0.8f, 0.8f, 0.8f, 1};
    bool alongV = false;  // stripes repeat across v (horizontal bands)
};
// The texture of a pattern.
std::unique_ptr<TextureImage> makePatternTexture(const Pattern& p);

class Material {
public:
    Material();
    // A copy is a new material (its own serial): change its fields freely.
    Material(const Material& other);
    Material& operator=(const Material& other);

    // The asset loader. Throws ContentError naming the file and the JSON path.
    static std::unique_ptr<Material> loadAsset(Assets& assets, const std::string& path);

    std::string name = "Default";
    Color color{1, 1, 1, 1};  // sRGB; a < 1 blends
    Color emissive{0, 0, 0, 1};
    Shading shading = Shading::Smooth;
    bool unlit = false;
    Vec2 textureScale{1, 1};

    // The picture multiplied with the colour, or nullptr.
    const TextureImage* texture() const { return texture_; }
    // A picture kept elsewhere (an asset), or nullptr for none.
    void setTexture(const TextureImage* picture);
    // A picture this material keeps alive itself (a generated pattern).
    void setTexture(std::shared_ptr<const TextureImage> picture);

    bool blended() const { return color.a < 1; }
    // Unique for the life of the process: batches and caches key on it.
    uint64_t serial() const { return serial_; }

    // The material of renderers that name none: light grey, smooth.
    static const Material& fallback();

private:
    const TextureImage* texture_ = nullptr;
    std::shared_ptr<const TextureImage> ownedTexture_;
    uint64_t serial_;
};

}  // namespace engine
