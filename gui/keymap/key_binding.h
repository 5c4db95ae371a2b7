#pragma once

#include "gui/core/error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/keymap/action.h"
#include "gui/keymap/context_predicate.h"
#include "gui/keymap/keystroke.h"

namespace gui {

// Where a binding came from, a number the application chooses (lower is the user's layer).
using KeyBindingSource = int;

// Keystrokes (one, or a chord of several) bound to an action, optionally only where a
// context predicate holds.
class KeyBinding {
public:
  // Parses the keystroke text ("ctrl-s", "ctrl-k ctrl-s"); an invalid text gives the
  // keystroke parser's message.
  static std::expected<KeyBinding, Error>
  create(std::string_view keystrokes, Action action,
         std::optional<ContextPredicate> predicate = std::nullopt, KeyBindingSource source = 0);

  const std::vector<Keystroke> &keystrokes() const { return keystrokes_; }
  const Action &action() const { return action_; }
  const std::optional<ContextPredicate> &predicate() const { return predicate_; }
  KeyBindingSource source() const { return source_; }

  bool is_no_action() const { return action_.is(NoAction); }
  bool is_unbind() const { return action_.is(Unbind); }

private:
  KeyBinding(std::vector<Keystroke> keystrokes, Action action,
             std::optional<ContextPredicate> predicate, KeyBindingSource source)
      : keystrokes_(std::move(keystrokes)), action_(std::move(action)),
        predicate_(std::move(predicate)), source_(source) {}

  std::vector<Keystroke> keystrokes_;
  Action action_;
  std::optional<ContextPredicate> predicate_;
  KeyBindingSource source_;
};

} // namespace gui
