/*
 * Encodes an RGBA8 image as a PNG through stb_image_write, refusing empty sizes and buffers too
 * short for width x height.
 */
#include "engine/app/Screenshot.h"

#include <stb_image_write.h>

namespace engine {

bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
