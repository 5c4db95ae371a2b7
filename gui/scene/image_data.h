#pragma once

#include "gui/geometry/geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gui {

// Encoded image bytes (PNG, JPEG, WebP, GIF, BMP, TIFF), shared between frames; decoded once
// by the platform, which fills in `size` or leaves `decodable` false.
class ImageData {
public:
  static std::shared_ptr<ImageData> from_bytes(std::string bytes);
  uint64_t id() const { return id_; }
  const std::string &bytes() const { return bytes_; }

  // Set by the platform's decoder on first use.
  bool decoded = false;
  bool decodable = false;
  Size size;
  std::shared_ptr<const void> native;

private:
  uint64_t id_ = 0;
  std::string bytes_;
};

} // namespace gui
