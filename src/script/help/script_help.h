#pragma once

#include "domain/records/runtime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace selvor::script {

enum class HelpEntryKind : std::uint8_t { function = 0, property = 1, operator_ = 2 };

// One row of a help table: what the script editor's popup shows for a name.
struct ScriptHelpEntry {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
  HelpEntryKind kind = HelpEntryKind::function;
};

// The help table of a script in a syntax and of a kind, in display order. Rows whose name
// does not run in such a script are left out.
std::span<const ScriptHelpEntry> script_help_table(ScriptSyntax syntax, ScriptKind kind);

// Every row of the table, those that do not run included (for the tests that keep both
// lists true).
std::span<const ScriptHelpEntry> full_script_help_table(ScriptSyntax syntax, ScriptKind kind);
// Names of the full tables that are not shown because nothing runs them yet.
bool help_name_does_not_run(std::string_view name);

// How a row matched a typed query: in its name (with the byte range of the lower-cased name
// to highlight) or only in its description.
struct HelpMatch {
  bool in_name = false;
  std::size_t start = 0, end = 0;
};
std::optional<HelpMatch> match_help_entry(const ScriptHelpEntry &entry, std::string_view query);

struct HelpCompletion {
  const ScriptHelpEntry *entry = nullptr;
  HelpMatch match;
};
// The rows of the table that match the query, in table order.
std::vector<HelpCompletion> script_completions(ScriptSyntax syntax, ScriptKind kind,
                                               std::string_view query);

} // namespace selvor::script
