#include "app/startup/logo_image.h"

#include "assets/embedded_files.h"
#include "gui/scene/image_data.h"

#include <string>

namespace selvor {

std::shared_ptr<gui::ImageData> embedded_logo_image() {
  static const std::shared_ptr<gui::ImageData> logo = []() -> std::shared_ptr<gui::ImageData> {
    // The welcome page shows it 40 pixels wide: the installed icon's 512 would be a mebibyte
    // of pixels held for the program's life.
    const auto *file = assets::find_embedded_file("logo/selvor-logo-128.png");
    if (!file)
      return nullptr;
    return gui::ImageData::from_bytes(std::string(file->bytes));
  }();
  return logo;
}

} // namespace selvor
