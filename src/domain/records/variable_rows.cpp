/*
 * Edits a list of variable rows by key and turns a scope's name into its VarTarget; the two
 * functions share no state, and both search in order and stop at the first match.
 */
#include "domain/records/variable_rows.h"

#include "domain/text/ascii.h"

#include <array>

namespace selvor {

void upsert_variable_row(std::vector<EnvVar> &rows, const std::string &key, std::string value,
                         std::optional<EnvVarKind> kind) {
  for (auto &row : rows)
    if (row.key == key) {
      row.value = std::move(value);
      row.enabled = true;
      // A row declared text stays so: its value is text whatever is written.
      if (kind || row.kind != EnvVarKind::text)
        row.kind = kind;
      return;
    }
  EnvVar row;
  row.key = key;
  row.value = std::move(value);
  row.kind = kind;
  rows.push_back(std::move(row));
}

std::optional<VarTarget> parse_scope_word(std::string_view text) {
  static constexpr std::array<std::string_view, 5> words{"request", "folder", "environment",
                                                         "collection", "global"};
  std::string_view word = trim_ascii(text);
  // The index is the enum value: the words must keep VarTarget's order, so "folder" at 1 gives
  // VarTarget::folder.
  for (size_t i = 0; i < words.size(); ++i)
    if (iequals_ascii(word, words[i]))
      return static_cast<VarTarget>(i);
  return std::nullopt;
}

} // namespace selvor
