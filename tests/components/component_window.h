#pragma once

#include "gui/element/div.h"
#include "gui/scene/scene.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace selvor::testing {

// A window that draws the one element a test builds, so that a component is looked at as
// painted: its box, its fill, its icon's tint and its cursor, at rest and under the pointer.
class ComponentWindow {
public:
  explicit ComponentWindow(std::function<gui::AnyElement()> build, gui::Size size = {320, 120})
      : view_(test_.app().create<View>(View{std::move(build)})), window_(test_.open(view_, size)) {}

  gui::TestWindow &window() { return window_; }
  gui::Bounds bounds(std::string_view id) {
    auto b = window_.find(id);
    EXPECT_TRUE(b) << id;
    return b ? *b : gui::Bounds{};
  }
  // The fill of the box painted exactly over `id`; none while it is not filled.
  std::optional<gui::Hsla> fill(std::string_view id) {
    const gui::Bounds b = bounds(id);
    std::optional<gui::Hsla> out;
    for (const auto *q : window_.window().scene().all<gui::QuadPrimitive>())
      if (q->bounds == b && q->background.color.a > 0)
        out = q->background.color;
    return out;
  }
  // The tint of the first icon painted inside `id`.
  std::optional<gui::Hsla> icon_tint(std::string_view id) {
    const gui::Bounds b = bounds(id);
    for (const auto *s : window_.window().scene().all<gui::SvgPrimitive>())
      if (b.contains(s->bounds.center()))
        return s->color;
    return std::nullopt;
  }
  gui::CursorStyle cursor(std::string_view id) { return window_.cursor_at(bounds(id).center()); }
  void hover(std::string_view id) {
    ASSERT_TRUE(window_.hover(id)) << id;
    window_.draw();
  }

private:
  struct View {
    std::function<gui::AnyElement()> build;
    gui::AnyElement render(gui::Window &, gui::Context<View> &) {
      return gui::div().p(10).flex_row().items_start().child(build());
    }
  };
  gui::TestApp test_;
  gui::Entity<View> view_;
  gui::TestWindow window_;
};

} // namespace selvor::testing
