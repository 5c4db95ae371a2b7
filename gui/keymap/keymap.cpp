/*
 * Decides which actions a key press triggers. Replacing the bindings works out once which of them
 * are disabled; match then filters the rest by keystrokes and context and ranks them. The matcher
 * looks up the chord so far plus the new press, and keeps that chord only while a longer binding
 * may still complete. Keystrokes are compared with their own ==, so "ctrl-{" and "ctrl-shift-["
 * count as the same.
 */
#include "gui/keymap/keymap.h"

#include <algorithm>
#include <optional>

namespace gui {
namespace {

bool same_keystrokes(const std::vector<Keystroke> &a, std::span<const Keystroke> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Strictly longer, so a complete match is not also a prefix; the size test also keeps std::equal
// from reading past the end of `a`.
bool starts_with(const std::vector<Keystroke> &a, std::span<const Keystroke> prefix) {
  return a.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), a.begin());
}

// Whether `later` disables `earlier`.
bool disables(const KeyBinding &later, const KeyBinding &earlier) {
  if (!later.is_no_action() &&
      !(later.is_unbind() && later.action().argument() == earlier.action().name()))
    return false;
  // Without a predicate the later binding disables in every context; with one, it leaves alone an
  // earlier binding that has a different predicate or none.
  if (later.predicate() && later.predicate() != earlier.predicate())
    return false;
  return same_keystrokes(later.keystrokes(), earlier.keystrokes());
}

std::optional<size_t> depth_of(const KeyBinding &b, std::span<const KeyContext> path) {
  if (!b.predicate())
    return 0;
  return b.predicate()->match_depth(path);
}

std::vector<Action> actions_of(const KeymapMatch &m) {
  std::vector<Action> out;
  out.reserve(m.bindings.size());
  for (const KeyBinding *b : m.bindings)
    out.push_back(b->action());
  return out;
}

} // namespace

void Keymap::replace(std::vector<KeyBinding> bindings) {
  bindings_ = std::move(bindings);
  disabled_.assign(bindings_.size(), false);
  for (size_t later = 0; later < bindings_.size(); ++later) {
    const KeyBinding &b = bindings_[later];
    if (!b.is_no_action() && !b.is_unbind())
      continue;
    for (size_t earlier = 0; earlier < later; ++earlier)
      if (!disabled_[earlier] && disables(b, bindings_[earlier]))
        disabled_[earlier] = true;
  }
  ++version_;
}

KeymapMatch Keymap::match(std::span<const Keystroke> typed,
                          std::span<const KeyContext> path) const {
  KeymapMatch out;
  if (typed.empty())
    return out;
  struct Candidate {
    size_t depth;
    size_t index;
  };
  std::vector<Candidate> found;
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const KeyBinding &b = bindings_[i];
    if (disabled_[i] || b.is_unbind())
      continue;
    const bool complete = same_keystrokes(b.keystrokes(), typed);
    // A chord bound to a no-op does not make its prefix wait, since no action could come of it.
    const bool longer = !complete && !b.is_no_action() && starts_with(b.keystrokes(), typed);
    if (!complete && !longer)
      continue;
    const auto depth = depth_of(b, path);
    if (!depth)
      continue;
    if (longer)
      out.pending = true;
    else
      found.push_back({*depth, i});
  }
  std::sort(found.begin(), found.end(), [](const Candidate &a, const Candidate &b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index > b.index;
  });
  for (const Candidate &c : found) {
    const KeyBinding &b = bindings_[c.index];
    if (b.is_no_action()) {
      // The flag is set only when the no-op ranks first. Further down it just cuts the list: save,
      // no-op, copy gives save alone.
      out.no_action = out.bindings.empty();
      break;
    }
    out.bindings.push_back(&b);
  }
  return out;
}

KeystrokeMatcher::Result KeystrokeMatcher::push(const Keymap &keymap, const Keystroke &keystroke,
                                                std::span<const KeyContext> path) {
  Result result;
  if (keystroke.is_modifier_key())
    return result;
  std::vector<Keystroke> typed = pending_;
  typed.push_back(keystroke);
  KeymapMatch m = keymap.match(typed, path);
  // With ctrl-k pending, a ctrl-x that continues nothing drops ctrl-k and is looked up alone. With
  // nothing pending, that lookup has already been made. A chord bound to a no-op counts as an
  // answer and is not retried.
  if (!m.pending && m.bindings.empty() && !m.no_action && !pending_.empty()) {
    pending_.clear();
    pending_actions_.clear();
    typed.assign(1, keystroke);
    m = keymap.match(typed, path);
  }
  if (m.pending) {
    pending_ = std::move(typed);
    // Holds what the shorter chord is bound to, for take_pending to give if no further key comes.
    pending_actions_ = actions_of(m);
    result.kind = Result::Kind::pending;
    return result;
  }
  pending_.clear();
  pending_actions_.clear();
  result.no_action = m.no_action;
  result.actions = actions_of(m);
  result.kind = result.actions.empty() && !m.no_action ? Result::Kind::none : Result::Kind::matched;
  return result;
}

std::vector<Action> KeystrokeMatcher::take_pending() {
  pending_.clear();
  return std::exchange(pending_actions_, {});
}

} // namespace gui
