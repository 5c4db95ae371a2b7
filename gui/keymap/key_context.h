#pragma once

#include "gui/core/error.h"

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {

// The key context an element declares: identifiers ("Workspace", "TextInput", "read_only")
// and key = value entries ("mode" = "full"). The focused element's path gives a stack of
// them, outermost first, and context predicates are evaluated against that stack.
class KeyContext {
public:
  KeyContext() = default;

  // A context holding the framework's default entries: "os" = "linux".
  static KeyContext with_defaults();

  // Parses "TextInput mode=full read_only": identifiers and key=value entries, by blanks.
  static std::expected<KeyContext, Error> parse(std::string_view text);

  void add(std::string identifier);
  void set(std::string key, std::string value);

  bool contains(std::string_view identifier_or_key) const;
  // The value of an entry, or null when the context has no such entry.
  const std::string *get(std::string_view key) const;

  const std::vector<std::string> &identifiers() const { return identifiers_; }
  const std::vector<std::pair<std::string, std::string>> &entries() const { return entries_; }
  bool empty() const { return identifiers_.empty() && entries_.empty(); }

private:
  std::vector<std::string> identifiers_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace gui
