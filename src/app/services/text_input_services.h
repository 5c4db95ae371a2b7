#pragma once

namespace gui {
class App;
}

namespace selvor {

// What the application core needs of text input and editors.
class TextInputServices {
public:
  virtual ~TextInputServices() = default;
  // With SELVOR_INPUT_GALLERY set, opens the text-field gallery as a window of its own.
  virtual void open_input_gallery_if_requested(gui::App &app) = 0;
};

} // namespace selvor
