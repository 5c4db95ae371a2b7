/*
 * Appends the rows in their given order; no rows give an empty string.
 */
#include "input/import_naming.h"

namespace selvor::input {

std::string attention_lines(const std::vector<std::pair<std::string, std::string>> &rows) {
  std::string out;
  for (auto &[a, b] : rows)
    out.append(a).append(" \xE2\x80\x94 ").append(b).append("\n");
  return out;
}

} // namespace selvor::input
