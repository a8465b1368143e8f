#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA8 pixels (rows top to bottom) as a PNG file.
bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
