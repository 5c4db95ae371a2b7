#pragma once

#include <memory>

namespace gui {
class ImageData;
}

namespace selvor {

// The program's 512 × 512 logo, made once from the bytes compiled into the program and shared
// by every view that shows it; none in a build without it.
std::shared_ptr<gui::ImageData> embedded_logo_image();

} // namespace selvor
