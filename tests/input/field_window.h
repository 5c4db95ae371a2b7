/*
 * Provides a real window around one text input, for tests that need key bindings, focus and
 * layout. The constructor registers the actions, loads the default keymap, creates the input,
 * opens the window and focuses the field, in that order. After that, edit and keys change the
 * input, run the pending work and draw, so that get, text and sel read a settled state. Actions
 * the input lets through reach the root, which writes their names to passed.
 */
#pragma once

#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/testing/test_app.h"
#include "input/text_input.h"
#include "keymap/app_actions.h"
#include "keymap/load.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor::input::testing {

// A window whose root holds one field with the default keymap, and records the menu actions
// that pass the field.
struct FieldWindow {
  struct Root {
    std::function<gui::AnyElement(gui::Window &)> build;
    gui::AnyElement render(gui::Window &w, gui::Context<Root> &) { return build(w); }
  };

  gui::TestApp t;
  gui::Entity<TextInput> input;
  std::vector<std::string> passed; // actions that reached the root
  std::optional<gui::TestWindow> w;

  // The root's closure and its handlers capture this, so the object has to stay at the address
  // where it was built.
  explicit FieldWindow(TextInputOptions options, gui::Size size = {400, 300}) {
    register_selvor_actions();
    apply_key_bindings(KeymapPreset::Selvor, std::nullopt, t.app());
    input = new_text_input(t.app(), std::move(options));
    auto root = t.app().create<Root>(Root{[this](gui::Window &) -> gui::AnyElement {
      auto d = gui::div()
                   .id("root")
                   .size_full()
                   .flex_col()
                   .font_family("DejaVu Sans")
                   .text_size(13.5f)
                   .line_height(gui::LineHeight::px(23))
                   .p(10);
      // Names are looked up in the registry and an unknown one is skipped silently, so a misspelt
      // name would simply never appear in passed.
      for (auto name : {"menu::Confirm", "menu::Cancel", "menu::SelectNext", "menu::SelectPrevious",
                        "text_input::Tab", "text_input::MoveUp", "text_input::MoveDown",
                        "text_input::Cancel", "text_input::Newline", "text_input::Backtab"})
        if (auto *type = gui::action_registry().find(name))
          d.on_action(*type,
                      [this, name](const gui::Action &, gui::Window &) { passed.push_back(name); });
      d.child(gui::child_view(input));
      return d;
    }});
    w.emplace(t.open(root, size));
    focus();
  }

  void focus() {
    input.read().focus_handle.focus(w->window());
    t.run_until_parked();
    w->draw();
  }
  template <class F> void edit(F fn) {
    (void)input.update([&](TextInput &x, TextInput::Cx &cx) { fn(x, cx); });
    t.run_until_parked();
    w->draw();
  }
  void keys(std::string_view k) {
    // Cleared first, so passed holds only what the latest call let through.
    passed.clear();
    auto r = w->keystrokes(k);
    (void)r;
    t.run_until_parked();
    w->draw();
  }
  const TextInput &get() const { return input.read(); }
  std::string text() const { return get().text; }
  std::pair<size_t, size_t> sel() const { return {get().sel_start, get().sel_end}; }
  // Puts the text in and the caret (or selection) where asked.
  void set(std::string_view text, size_t start, size_t end, bool reversed = false) {
    edit([&](TextInput &x, TextInput::Cx &cx) {
      // The text goes in first, because the selection offsets refer to the new text.
      x.set_text(text, cx);
      x.set_selection(start, end, reversed, cx);
    });
  }
};

inline TextInputOptions mode(InputMode m, std::string text = {}) {
  TextInputOptions o;
  o.mode = m;
  o.text = std::move(text);
  return o;
}

} // namespace selvor::input::testing
