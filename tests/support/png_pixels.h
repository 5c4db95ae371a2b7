#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace support {

// The pixels of a screenshot, so that a test can look at what the display showed.
struct PngPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb; // three bytes a pixel, rows top to bottom

  struct Rgb {
    std::uint8_t r, g, b;
  };
  Rgb at(int x, int y) const;
};

// Reads an 8-bit RGB or RGBA, non-interlaced PNG (what the window captures write); nothing
// for any other file.
std::optional<PngPixels> read_png(const std::filesystem::path &path);

} // namespace support
