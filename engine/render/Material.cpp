/*
 * Builds the materials surfaces are drawn with and their pictures, from files, given pixels or
 * generated patterns. Material::loadAsset reads a JSON document key by key, refuses values that
 * break a rule, and ends with a picture borrowed from Assets, one of its own painted from a
 * pattern, or none. A TextureImage switches between holding its pixels and having released them:
 * releasePixels drops those that can be had again, and rgba() brings them back by decoding the
 * file or running the painter. Both types take serials from one counter, and a copied or assigned
 * Material takes a fresh one.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_image.h>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonRead.h"

namespace engine {

using nlohmann::json;
using namespace assetjson;

namespace {

// Materials and pictures share one counter with nothing else; 0 is never used.
std::atomic<uint64_t> gNextSerial{1};

constexpr int kMaxPatternCells = 64;
// Up to 32 cells get 32 pixels each; beyond that the cap of 1024 pixels makes the cells smaller,
// down to 16 pixels at 64 cells.
constexpr int kPatternCellPixels = 32;
constexpr int kMaxPatternPixels = 1024;

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Turns a material's "pattern" object into a Pattern. Keys left out keep the struct's defaults,
// except "type", which must be given. The type is settled before "direction" is looked at, because
// that key is refused for a checker.
Pattern readPattern(const json& j, LoadContext& c) {
    LoadContext::Step s(c, "pattern");
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected a pattern object, found ") + j.type_name());
    allowKeys(j, c, {"type", "cells", "colorA", "colorB", "direction"}, "a pattern");
    Pattern p;
    if (!j.contains("type"))
        c.fail(ContentError::BadValue, "a pattern needs a \"type\" (checker or stripes)");
    const std::string type = read<std::string>(j, "type", c);
    if (type == "checker")
        p.type = PatternType::Checker;
    else if (type == "stripes")
        p.type = PatternType::Stripes;
    else
        failAt(ContentError::UnknownName, c, "type",
               "unknown pattern type " + inQuotes(type) + " (checker or stripes)");
    if (j.contains("cells")) {
        p.cells = read<int>(j, "cells", c);
        if (p.cells < 1 || p.cells > kMaxPatternCells)
            failAt(ContentError::BrokenInvariant, c, "cells",
                   "cells must be from 1 to " + std::to_string(kMaxPatternCells));
    }
    if (j.contains("colorA")) p.colorA = read<Color>(j, "colorA", c);
    if (j.contains("colorB")) p.colorB = read<Color>(j, "colorB", c);
    if (j.contains("direction")) {
        if (p.type != PatternType::Stripes)
            failAt(ContentError::BrokenInvariant, c, "direction", "only stripes have a direction");
        const std::string d = read<std::string>(j, "direction", c);
        if (d == "u")
            p.alongV = false;
        else if (d == "v")
            p.alongV = true;
        else
            failAt(ContentError::UnknownName, c, "direction",
                   "unknown direction " + inQuotes(d) + " (u or v)");
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------- pictures

TextureImage::TextureImage() : serial_(gNextSerial++) {}

// The byte count is worked out in size_t, so a large width times height does not overflow int. The
// constructor is private, which is why the object comes from a plain new and not from make_unique.
// Neither source_ nor paint_ is set here, so releasePixels leaves such a picture's pixels alone.
std::unique_ptr<TextureImage> TextureImage::fromPixels(int width, int height,
                                                       std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("TextureImage::fromPixels: " + std::to_string(rgba.size()) +
                                    " bytes do not make a " + std::to_string(width) + "x" +
                                    std::to_string(height) + " RGBA picture");
    std::unique_ptr<TextureImage> t(new TextureImage());
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    // Looks at each fourth byte, the alpha, and stops at the first one that is not 255.
    for (size_t i = 3; i < t->rgba_.size() && t->opaque_; i += 4) t->opaque_ = t->rgba_[i] == 255;
    return t;
}

namespace {
// stb makes room for a PNG chunk as long as the chunk says it is before it
// reads it, and for a whole picture as large as its header says: a few bytes
// of broken file could ask for gigabytes. Both are checked first, against the
// file and against a size no picture of ours comes near.
constexpr int kMaxPictureSide = 8192;

// Returns the reason a picture must not be handed to stb, or an empty string to go ahead. A file
// without the PNG signature skips the chunk walk and gets the size check alone. If stb cannot even
// read the header, the answer is still empty, and the real decode then reports the failure.
std::string whyUnreadable(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) {
        for (size_t at = 8;;) {
            // A chunk has 12 bytes besides its data: length, type and checksum, 4 each. `at` never
            // passes the end of the file, so the subtraction cannot wrap. A PNG that stops without
            // an IEND chunk ends up here too, with too few bytes left for another chunk.
            if (bytes.size() - at < 12) return "a PNG chunk runs past the end of the file";
            // The length is stored with its highest byte first. Each byte is widened before its
            // shift, so a top byte of 0x80 or more does not run into int's sign bit.
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                                  size_t(bytes[at + 2]) << 8 | size_t(bytes[at + 3]);
            // Comparing with what is left, and not adding the length to `at`, keeps a huge length
            // from overflowing the sum.
            if (length > bytes.size() - at - 12) return "a PNG chunk runs past the end of the file";
            if (std::equal(bytes.begin() + at + 4, bytes.begin() + at + 8, "IEND")) break;
            // The header chunk of 13 data bytes takes `at` from 8 to 8 + 12 + 13 = 33, where the
            // next chunk starts.
            at += 12 + length;
        }
    }
    int w = 0, h = 0, channels = 0;
    // The info call reads the header without decoding the pixels, so an oversized picture is
    // turned down before room is made for it.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) &&
        (w > kMaxPictureSide || h > kMaxPictureSide))
        return std::to_string(w) + "x" + std::to_string(h) + " is over " +
               std::to_string(kMaxPictureSide) + " pixels on a side";
    return {};
}

// RGBA8 pixels of a picture file's bytes, or nothing with `why` set.
std::vector<uint8_t> decodeBytes(const std::vector<uint8_t>& bytes, int* w, int* h,
                                 std::string* why) {
    std::string unreadable = whyUnreadable(bytes);
    int channels = 0;
    // The final 4 asks stb for RGBA whatever the file holds; `channels` only receives the file's
    // own count.
    stbi_uc* pixels = unreadable.empty()
                          ? stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), w,
                                                  h, &channels, 4)
                          : nullptr;
    if (!pixels) {
        if (unreadable.empty()) unreadable = stbi_failure_reason();
        *why = "not a picture that can be read (" + unreadable + ")";
        return {};
    }
    // The pixels are copied into a vector so that stb's buffer can be freed here and no caller has
    // to know of it.
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(*w) * *h * 4);
    stbi_image_free(pixels);
    return rgba;
}

// RGBA8 pixels of a picture file, or nothing with `why` set.
std::vector<uint8_t> decodePicture(const std::filesystem::path& file, int* w, int* h,
                                   std::string* why) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without the end-of-file bit, which is the case
    // caught here. An empty file passes and is refused by decodeBytes.
    if (!in && !in.eof()) {
        *why = "cannot read the file";
        return {};
    }
    return decodeBytes(bytes, w, h, why);
}
}  // namespace

// The reference stays good until the next releasePixels, which empties the same vector.
const std::vector<uint8_t>& TextureImage::rgba() const {
    if (!released_) return rgba_;
    released_ = false;
    if (paint_) {
        rgba_ = paint_();
        return rgba_;
    }
    int w = 0, h = 0;
    std::string why;
    rgba_ = decodePicture(source_, &w, &h, &why);
    // The picture must keep the size it was loaded with, since width() and height() have already
    // been handed out. A file that now decodes to another size is treated like one that cannot be
    // read.
    if (w != width_ || h != height_ || rgba_.size() != static_cast<size_t>(width_) * height_ * 4) {
        appLog().write("picture " + source_ + ": read again for drawing: " +
                       (why.empty() ? std::string("its size changed") : why) + "; drawn white");
        rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
    }
    return rgba_;
}

void TextureImage::releasePixels() const {
    // Only pixels that rgba() can bring back are dropped, so a file path or a painter is needed. A
    // second call changes nothing.
    if ((source_.empty() && !paint_) || released_) return;
    // Swapping with an empty temporary gives the memory back; clear() would keep the vector's
    // capacity.
    std::vector<uint8_t>().swap(rgba_);
    released_ = true;
}

// A file that cannot be opened is reported as MissingFile, and one that opens but does not decode
// as BrokenInvariant.
std::unique_ptr<TextureImage> TextureImage::loadAsset(Assets& assets, const std::string& path) {
    if (!assets.fileExists(path))
        throw ContentError(ContentError::MissingFile, path, "", "cannot read the file");
    auto made = [&](int w, int h, std::vector<uint8_t> rgba) {
        std::unique_ptr<TextureImage> t = fromPixels(w, h, std::move(rgba));
        // Storing the path is what makes the pixels releasable. It includes the assets root,
        // because rgba() opens it later without an Assets at hand.
        t->source_ = (assets.root() / path).string();
        return t;
    };
    std::ifstream in(assets.root() / path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        throw ContentError(ContentError::MissingFile, path, "", "cannot read the file");
    int w = 0, h = 0;
    std::string why;
    std::vector<uint8_t> rgba = decodeBytes(bytes, &w, &h, &why);
    // decodeBytes sets `why` on failure alone, so a filled string is the sign that there are no
    // pixels.
    if (!why.empty()) throw ContentError(ContentError::BrokenInvariant, path, "", why);
    return made(w, h, std::move(rgba));
}

// The pixels are painted when first drawn, not at load: a pattern the scene
// never draws (a menu's, loaded by the start-up check) holds none, and one
// drawn holds them only until the GPU has its copy.
std::unique_ptr<TextureImage> makePatternTexture(const Pattern& p) {
    // Clamped again here because a Pattern filled in by code has not been through readPattern.
    // With 0 cells the picture would have no pixels at all.
    const int cells = std::clamp(p.cells, 1, kMaxPatternCells);
    const int size = std::min(cells * kPatternCellPixels, kMaxPatternPixels);
    std::array<uint8_t, 4> a = {toByte(p.colorA.r), toByte(p.colorA.g), toByte(p.colorA.b),
                                toByte(p.colorA.a)};
    std::array<uint8_t, 4> b = {toByte(p.colorB.r), toByte(p.colorB.g), toByte(p.colorB.b),
                                toByte(p.colorB.a)};
    std::unique_ptr<TextureImage> t(new TextureImage());
    t->width_ = t->height_ = size;
    // Found from the two alphas, so opaque() is right before anything is painted.
    t->opaque_ = a[3] == 255 && b[3] == 255;
    // Starting out as released makes the first rgba() call run the painter.
    t->released_ = true;
    // Everything is captured by value, since the painter may run long after `p` is gone.
    t->paint_ = [cells, size, a, b, checker = p.type == PatternType::Checker, alongV = p.alongV] {
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Multiplying before dividing spreads the cells over the whole width even when
                // they do not fit evenly: 33 cells on 1024 pixels come out 31 or 32 pixels wide.
                // With 8 cells on 256 pixels, x = 40 gives 320 / 256 = cell 1.
                const int cu = x * cells / size, cv = y * cells / size;
                // Checkers change colour with each step in either direction, so cell (1, 0) is
                // colorB and (1, 1) is colorA again. Stripes count along one axis only.
                const bool first = checker ? (cu + cv) % 2 == 0 : (alongV ? cv : cu) % 2 == 0;
                std::copy_n((first ? a : b).data(), 4,
                            &rgba[(static_cast<size_t>(y) * size + x) * 4]);
            }
        return rgba;
    };
    return t;
}

// ---------------------------------------------------------------- materials

Material::Material() : serial_(gNextSerial++) {}

// Written out so that serial_ is drawn anew and not copied. A new field has to be added both here
// and in operator=, or copies lose it. An owned picture is shared with the original, which keeps
// the copied texture_ pointer valid for as long as either material holds it.
Material::Material(const Material& o)
    : name(o.name),
      color(o.color),
      emissive(o.emissive),
      shading(o.shading),
      unlit(o.unlit),
      textureScale(o.textureScale),
      texture_(o.texture_),
      ownedTexture_(o.ownedTexture_),
      serial_(gNextSerial++) {}

Material& Material::operator=(const Material& o) {
    // Assigning a material to itself changes nothing, so it keeps its serial as well.
    if (this == &o) return *this;
    name = o.name;
    color = o.color;
    emissive = o.emissive;
    shading = o.shading;
    unlit = o.unlit;
    textureScale = o.textureScale;
    texture_ = o.texture_;
    ownedTexture_ = o.ownedTexture_;
    // The object now looks different at the same address; the new serial keeps a cache from taking
    // it for the old one.
    serial_ = gNextSerial++;
    return *this;
}

// Lets go of a picture owned before and only points at the new one, which must outlive its use by
// this material.
void Material::setTexture(const TextureImage* picture) {
    ownedTexture_.reset();
    texture_ = picture;
}

void Material::setTexture(std::shared_ptr<const TextureImage> picture) {
    ownedTexture_ = std::move(picture);
    // Taken from the member because `picture` is empty after the move. An empty pointer leaves the
    // material without a texture.
    texture_ = ownedTexture_.get();
}

const Material& Material::fallback() {
    static const Material m = [] {
        Material x;
        x.name = "Fallback";
        x.color = {0.8f, 0.8f, 0.8f, 1};
        return x;
    }();
    return m;
}

std::unique_ptr<Material> Material::loadAsset(Assets& assets, const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    LoadContext c(doc.file, &assets, nullptr);
    c.setIncludes(doc.includes);
    const json& j = doc.root;
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("a material is an object, found ") + j.type_name());
    allowKeys(j, c,
              {"name", "color", "alpha", "emissive", "shading", "unlit", "texture", "pattern",
               "textureScale"},
              "a material");

    auto m = std::make_unique<Material>();
    m->name =
        j.contains("name") ? read<std::string>(j, "name", c) : stemOf(path, {".mat.json", ".json"});
    if (j.contains("color")) m->color = read<Color>(j, "color", c);
    if (j.contains("alpha")) {
        // With a fourth colour value present, "alpha" would quietly overwrite it, so having both
        // is an error.
        if (j.contains("color") && j["color"].is_array() && j["color"].size() == 4)
            failAt(ContentError::BrokenInvariant, c, "alpha",
                   "the alpha is given twice (also as the colour's fourth value)");
        m->color.a = read<float>(j, "alpha", c);
    }
    // Runs after both keys are read, because they fill the same Color. A key that was not given is
    // skipped, so with "alpha" alone the error names "alpha".
    for (const char* key : {"color", "alpha"}) {
        if (!j.contains(key)) continue;
        const Color& col = m->color;
        for (float v : {col.r, col.g, col.b, col.a})
            if (v < 0 || v > 1)
                failAt(ContentError::BrokenInvariant, c, key, "colour values run from 0 to 1");
    }
    if (j.contains("emissive")) {
        m->emissive = read<Color>(j, "emissive", c);
        // There is no upper limit here, unlike the base colour: an emissive value above 1 is
        // accepted.
        if (m->emissive.r < 0 || m->emissive.g < 0 || m->emissive.b < 0)
            failAt(ContentError::BrokenInvariant, c, "emissive",
                   "an emissive colour is not negative");
    }
    if (j.contains("shading")) {
        const std::string s = read<std::string>(j, "shading", c);
        if (s == "smooth")
            m->shading = Shading::Smooth;
        else if (s == "flat")
            m->shading = Shading::Flat;
        else
            failAt(ContentError::UnknownName, c, "shading",
                   "unknown shading " + inQuotes(s) + " (smooth or flat)");
    }
    if (j.contains("unlit")) m->unlit = read<bool>(j, "unlit", c);
    if (j.contains("textureScale")) {
        m->textureScale = read<Vec2>(j, "textureScale", c);
        // Only 0 is refused; a negative scale passes.
        if (m->textureScale.x == 0 || m->textureScale.y == 0)
            failAt(ContentError::BrokenInvariant, c, "textureScale",
                   "a texture scale of 0 squeezes the texture to a point");
    }
    // Both keys would fill the material's single texture slot, and the later one would win.
    if (j.contains("texture") && j.contains("pattern"))
        failAt(ContentError::BrokenInvariant, c, "pattern",
               "give a texture or a pattern, not both");
    if (j.contains("texture")) {
        const std::string picture = read<std::string>(j, "texture", c);
        LoadContext::Step s(c, "texture");
        // Asked first so that a wrong name is reported against this material's "texture" key and
        // not as a fault of the picture asset.
        if (!assets.fileExists(picture))
            c.fail(ContentError::UnknownName, "unknown texture " + inQuotes(picture));
        m->setTexture(&assets.get<TextureImage>(picture));
    }
    if (j.contains("pattern"))
        m->setTexture(
            std::shared_ptr<const TextureImage>(makePatternTexture(readPattern(j["pattern"], c))));
    return m;
}

}  // namespace engine
