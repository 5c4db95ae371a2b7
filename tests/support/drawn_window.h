#pragma once

#include "gui/element/element.h"
#include "gui/testing/test_app.h"

#include <functional>
#include <utility>

namespace support {

// A window whose root draws what `build` makes of the window: a narrow view drawn with no app.
class DrawnWindow {
public:
  explicit DrawnWindow(std::function<gui::AnyElement(gui::Window &)> build, gui::Size size)
      : view_(test_.app().create<View>(View{std::move(build)})), window_(test_.open(view_, size)) {}
  gui::TestWindow &window() { return window_; }

private:
  struct View {
    std::function<gui::AnyElement(gui::Window &)> build;
    gui::AnyElement render(gui::Window &w, gui::Context<View> &) { return build(w); }
  };
  gui::TestApp test_;
  gui::Entity<View> view_;
  gui::TestWindow window_;
};

} // namespace support
