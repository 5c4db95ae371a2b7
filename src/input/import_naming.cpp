#include "input/import_naming.h"

namespace selvor::input {

std::string unique_name(std::string_view preferred, std::string_view fallback,
                        const std::set<std::string, std::less<>> &used) {
  std::string candidate(preferred.empty() ? fallback : preferred);
  if (!used.contains(candidate))
    return candidate;
  for (size_t n = 1;; ++n) {
    std::string next = candidate + " " + std::to_string(n);
    if (!used.contains(next))
      return next;
  }
}

size_t count_tree_entries(const std::vector<ImportedEntry> &entries) {
  size_t n = 0;
  for (auto &e : entries)
    n += 1 + (e.folder ? count_tree_entries(e.children) : 0);
  return n;
}

namespace {
void assign(std::vector<ImportedEntry> &entries, const std::vector<std::string> &ids,
            size_t &next) {
  for (auto &e : entries) {
    if (next < ids.size())
      e.id = ids[next++];
    if (e.folder)
      assign(e.children, ids, next);
  }
}
} // namespace

void assign_tree_ids(std::vector<ImportedEntry> &entries, const std::vector<std::string> &ids) {
  size_t next = 0;
  assign(entries, ids, next);
}

std::string attention_lines(const std::vector<std::pair<std::string, std::string>> &rows) {
  std::string out;
  for (auto &[a, b] : rows)
    out.append(a).append(" \xE2\x80\x94 ").append(b).append("\n");
  return out;
}

} // namespace selvor::input
