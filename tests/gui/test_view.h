#pragma once

#include "gui/element/div.h"
#include "gui/testing/test_app.h"

#include <functional>

// A view whose render is a closure, so that each test builds the tree it needs.
struct TestView {
  std::function<gui::AnyElement(gui::Window &)> build;
  int renders = 0;
  gui::AnyElement render(gui::Window &w, gui::Context<TestView> &) {
    ++renders;
    return build(w);
  }
};

inline gui::Entity<TestView> make_view(gui::TestApp &t,
                                       std::function<gui::AnyElement(gui::Window &)> build) {
  return t.app().create<TestView>(TestView{std::move(build)});
}
