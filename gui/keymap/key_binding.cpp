#include "gui/keymap/key_binding.h"

namespace gui {

std::expected<KeyBinding, std::string> KeyBinding::create(std::string_view keystrokes,
                                                          Action action,
                                                          std::optional<ContextPredicate> predicate,
                                                          KeyBindingSource source) {
  auto parsed = parse_keystrokes(keystrokes);
  if (!parsed)
    return std::unexpected(std::move(parsed.error()));
  return KeyBinding(std::move(*parsed), std::move(action), std::move(predicate), source);
}

} // namespace gui
