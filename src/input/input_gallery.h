#pragma once

#include "base/error.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/gallery_samples.h"
#include "input/text_input.h"

#include <expected>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::input {

// A window with one field of each kind, to try the text field by hand.
class Gallery {
public:
  std::vector<GallerySample> rows;
  std::string last_action;

  static gui::Entity<Gallery> create(gui::App &app);
  gui::AnyElement render(gui::Window &window, gui::Context<Gallery> &cx);
};

// The full field's sample: JSON with a family emoji and a combining accent, and a hint line.
extern const std::string_view gallery_sample_text;

// Opens the gallery window (720 x 640, centred).
std::expected<uint64_t, selvor::Error> open_gallery_window(gui::App &app);
// Opens it only when SELVOR_INPUT_GALLERY is set; false otherwise.
bool open_input_gallery(gui::App &app);

} // namespace selvor::input
