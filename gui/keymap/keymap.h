#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gui/keymap/key_binding.h"

namespace gui {

// What the keymap offers for keystrokes typed in a context stack.
struct KeymapMatch {
  // Bindings of exactly these keystrokes, best first: deeper context first, later binding
  // before earlier; disabled bindings left out, and nothing below a no-op. The window
  // dispatches the first and goes on to the next while actions propagate. Pointers into the
  // keymap, valid until it is replaced.
  std::vector<const KeyBinding *> bindings;
  // The best binding was gui::NoAction: the keystrokes are bound to nothing on purpose.
  bool no_action = false;
  // A longer chord starts with these keystrokes: wait for the next one.
  bool pending = false;
};

// The window's bindings, in the order they were added. A binding is disabled when a binding
// added after it has the same keystrokes and either is gui::NoAction or is gui::Unbind naming
// its action, each with no predicate or an equal one.
//
// Key handling: for each key-down the window calls KeystrokeMatcher::push (below) with the
// context stack of the focused element's path, outermost first, and dispatches what it gives.
class Keymap {
public:
  // Replaces every binding in one step.
  void replace(std::vector<KeyBinding> bindings);
  void clear() { replace({}); }

  std::span<const KeyBinding> bindings() const { return bindings_; }
  bool is_disabled(size_t index) const { return disabled_[index]; }

  // Grows by one on every replace, so that views showing bindings can tell they changed.
  uint64_t version() const { return version_; }

  // The bindings for typed keystrokes (a single one, or the chord typed so far).
  KeymapMatch match(std::span<const Keystroke> typed, std::span<const KeyContext> path) const;

private:
  std::vector<KeyBinding> bindings_;
  std::vector<bool> disabled_;
  uint64_t version_ = 0;
};

// Follows chords across key presses: keeps the keystrokes typed so far while a longer
// binding could still complete.
class KeystrokeMatcher {
public:
  struct Result {
    enum class Kind { none, pending, matched };
    Kind kind = Kind::none;
    // The actions to try, best first (when matched).
    std::vector<Action> actions;
    bool no_action = false;
  };

  // Adds a key press. Lone modifier presses leave the chord as it is. When the chord typed so
  // far cannot go on, it is dropped and the press is tried on its own.
  Result push(const Keymap &keymap, const Keystroke &keystroke, std::span<const KeyContext> path);

  // Ends a pending chord (the window's chord time-out, or focus moving) and gives the actions
  // of the keystrokes typed so far when they are bound themselves.
  std::vector<Action> take_pending();

  std::span<const Keystroke> pending() const { return pending_; }

private:
  std::vector<Keystroke> pending_;
  std::vector<Action> pending_actions_;
};

} // namespace gui
