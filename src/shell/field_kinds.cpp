/*
 * Merges the rows given by the features into one table indexed by kind, and answers lookups from
 * it. The first lookup builds the table; later ones share it.
 */
#include "shell/field_kinds.h"

#include <array>

namespace selvor {
namespace {

using Table = std::array<input::FieldKindRow, field_kind_count + 1>;

// The table of every kind, each row given by the feature that owns it.
Table make_table() {
  Table t{};
  // Numbering every slot first means a kind that no feature lists still has a default row naming
  // it.
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i].kind = static_cast<FieldKind>(i);
  using namespace shell;
  // If two families list the same kind, the later one wins.
  for (auto family : {request_field_kinds, environment_field_kinds, sidebar_field_kinds,
                      git_field_kinds, sync_field_kinds, settings_field_kinds, theme_field_kinds,
                      feedback_field_kinds, import_field_kinds})
    for (const FieldKindRow &row : family())
      t[static_cast<std::size_t>(row.kind)] = row;
  return t;
}

} // namespace

const input::FieldKindRow &input::field_kind_row(FieldKind kind) {
  static const Table table = make_table();
  const auto i = static_cast<std::size_t>(kind);
  // A value outside the table gets the extra last row, so the index never runs past the end.
  return table[i < table.size() ? i : field_kind_count];
}

} // namespace selvor
