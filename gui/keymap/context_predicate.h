#pragma once

#include "gui/core/error.h"

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/keymap/key_context.h"

namespace gui {

// A condition on the key-context stack of the focused element, written in keymap text:
//   Workspace                      the innermost context has the identifier (or entry key)
//   mode == full, mode != full     the innermost context's entry has (or lacks) that value
//   !a, a && b, a || b, (a)        the usual logic
//   Picker > TextInput             the right side holds for the innermost context and the
//                                  left side for some context further out
// Precedence, loosest first: ">", "||", "&&", "!", then "==" and "!=".
// Values are immutable and cheap to copy; equality compares the parsed form.
class ContextPredicate {
public:
  // An invalid text gives "<reason> at offset <n>" (the caller adds which text it was).
  static std::expected<ContextPredicate, Error> parse(std::string_view text);

  // Whether the predicate holds for the stack, outermost context first.
  bool eval(std::span<const KeyContext> path) const;

  // The length of the longest leading part of the stack for which the predicate holds:
  // how deep in the element path it matches. None when it holds nowhere.
  std::optional<size_t> match_depth(std::span<const KeyContext> path) const;

  // The text form, fully parenthesised where needed; parses back equal.
  std::string to_string() const;

  friend bool operator==(const ContextPredicate &a, const ContextPredicate &b);

  struct Node;

private:
  explicit ContextPredicate(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
  std::shared_ptr<const Node> root_;
};

} // namespace gui
