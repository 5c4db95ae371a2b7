/*
 * Turns keystroke text and an action into a binding; as parsing rejects blank text, a binding
 * handed back by create has at least one keystroke.
 */
#include "gui/keymap/key_binding.h"

#include "base/try.h"

namespace gui {

std::expected<KeyBinding, Error> KeyBinding::create(std::string_view keystrokes, Action action,
                                                    std::optional<ContextPredicate> predicate,
                                                    KeyBindingSource source) {
  auto parsed = SELVOR_TRY(parse_keystrokes(keystrokes));
  return KeyBinding(std::move(parsed), std::move(action), std::move(predicate), source);
}

} // namespace gui
