/*
 * Turns a PNG file into packed RGB bytes. The whole file is held in memory while the chunk walk
 * takes size and colour type from IHDR and joins the IDAT bodies; zlib then inflates them into
 * scanlines, and each scanline is unfiltered using the one above it. Alpha takes part in the
 * unfiltering and is dropped only when the pixels are copied out.
 */
#include "support/png_pixels.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace support {
namespace {

std::uint32_t be32(const unsigned char *p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Picks whichever of left, above and above-left lies nearest to a + b - c. For 50, 60 and 40 the
// estimate is 70, the distances are 20, 10 and 30, and 60 wins. Ties must go to a, then b, to
// match the encoder.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

} // namespace

PngPixels::Rgb PngPixels::at(int x, int y) const {
  // x and y must lie inside the picture. With width 10, pixel (2, 1) starts at byte (10 + 2) * 3 =
  // 36.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::optional<PngPixels> read_png(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  const auto *data = reinterpret_cast<const unsigned char *>(file.data());
  if (file.size() < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
    return std::nullopt;
  PngPixels out;
  int channels = 0;
  std::string packed;
  // The 12 bytes around a chunk's body are its length, type and checksum, four each.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = be32(data + at);
    if (at + 12 + length > file.size())
      return std::nullopt;
    const std::string type(file, at + 4, 4);
    const unsigned char *body = data + at + 8;
    if (type == "IHDR") {
      out.width = static_cast<int>(be32(body));
      out.height = static_cast<int>(be32(body + 4));
      const int depth = body[8], colour = body[9], interlace = body[12];
      if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6))
        return std::nullopt;
      channels = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      packed.append(reinterpret_cast<const char *>(body), length);
    }
    at += 12 + length;
  }
  if (channels == 0 || out.width <= 0 || out.height <= 0)
    return std::nullopt;
  const std::size_t stride = static_cast<std::size_t>(out.width) * channels;
  // Each row has a filter byte in front: two RGBA pixels take 9 bytes.
  std::vector<std::uint8_t> raw((stride + 1) * out.height);
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef *>(packed.data()),
                 packed.size()) != Z_OK ||
      raw_size != raw.size())
    return std::nullopt;
  // The row above the first one counts as zeros.
  std::vector<std::uint8_t> prev(stride, 0), row(stride);
  out.rgb.reserve(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t *line = raw.data() + y * (stride + 1);
    const int filter = line[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int b = prev[i];
      const int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
      case 1:
        predicted = a;
        break;
      case 2:
        predicted = b;
        break;
      case 3:
        predicted = (a + b) / 2;
        break;
      case 4:
        predicted = paeth(a, b, c);
        break;
      default:
        break;
      }
      // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
      row[i] = static_cast<std::uint8_t>(line[1 + i] + predicted);
    }
    for (int x = 0; x < out.width; ++x)
      for (int k = 0; k < 3; ++k)
        out.rgb.push_back(row[static_cast<std::size_t>(x) * channels + k]);
    prev.swap(row);
  }
  return out;
}

} // namespace support
