#include "app/startup/logo_image.h"

#include "assets/embedded_files.h"
#include "gui/scene/image_data.h"

#include <string>

namespace selvor {

std::shared_ptr<gui::ImageData> embedded_logo_image() {
  static const std::shared_ptr<gui::ImageData> logo = []() -> std::shared_ptr<gui::ImageData> {
    const auto *file = assets::find_embedded_file("logo/selvor-logo.png");
    if (!file)
      return nullptr;
    return gui::ImageData::from_bytes(std::string(file->bytes));
  }();
  return logo;
}

} // namespace selvor
