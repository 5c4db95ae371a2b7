#include "gui/element/div.h"
#include "gui/keymap/action.h"
#include "input/text_input.h"
#include "input/text_input_actions.h"
#include "input/text_input_element.h"

namespace selvor::input {

// One focusable container with the field's key context and a listener per action, around
// the element that draws the field.
gui::AnyElement TextInput::render(gui::Window &window, Cx &cx) {
  gui::KeyContext context = gui::KeyContext::with_defaults();
  context.add("TextInput");
  context.set("mode", std::string(input_mode_name(mode)));
  if (read_only)
    context.add("read_only");
  if (showing_completions)
    context.add("showing_completions");
  auto container = gui::div()
                       .id("text-input")
                       .key_context(std::move(context))
                       .track_focus(focus_handle)
                       .cursor(gui::CursorStyle::ibeam)
                       .w_full()
                       .overflow_hidden();
  if (mode == InputMode::full)
    container.h_full();
  // The text is copied for a reader only while one listens: a body can be large. Described
  // always, the field is a stop for the keyboard.
  container.accessible({.role = gui::AccessRole::text_field,
                        .name = label.empty() ? placeholder : label,
                        .description = label.empty() ? std::string() : placeholder,
                        .value = window.accessibility_on() ? std::optional(text) : std::nullopt,
                        .multi_line = mode != InputMode::single_line,
                        .read_only = read_only,
                        .masked = masked});
  auto weak = cx.weak_self();
  for (std::string_view name : text_input_action_names) {
    const gui::ActionType *type = gui::action_registry().find(name);
    if (!type)
      continue;
    container.on_action(*type, [weak, name](const gui::Action &, gui::Window &w) {
      bool handled = true;
      auto r = weak.update(
          [&](TextInput &t, Cx &c) { handled = perform_text_input_action(t, name, c); });
      // A field that is gone takes the action and does nothing.
      if (r && !handled)
        w.propagate();
    });
  }
  auto self = cx.weak_self().upgrade();
  if (self)
    container.child(TextInputElement(*self));
  return container;
}

} // namespace selvor::input
