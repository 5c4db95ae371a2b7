/*
 * Keeps the list of selectable themes and the index of the one in use. Embedded families are
 * parsed, resolved and appended first, then those from folders; later updates either replace the
 * list or merge into it by name. The selection is a plain index, so the operations that replace or
 * merge entries look it up again by name. An index past the end is valid and yields the fallback
 * colours.
 */
#include "domain/themes/theme_list.h"

#include "domain/records/theme_json.h"
#include "domain/themes/theme_folders.h"

#include <cstdio>

namespace selvor {

void theme_diagnostics_to_stderr(std::string_view line) {
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::expected<ThemeFamily, Error> parse_theme_family(std::string_view text) {
  return read_theme_family(text);
}

void add_theme_family(ThemeList &list, const ThemeFamily &family, std::string_view source) {
  list.entries.reserve(list.entries.size() + family.themes.size());
  for (const ThemeRecord &theme : family.themes) {
    list.entries.push_back(resolve_theme(theme));
    list.entries.back().source = source;
  }
}

std::optional<std::size_t> find_theme(const ThemeList &list, std::string_view name) {
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (list.entries[i].name == name)
      return i;
  return std::nullopt;
}

ThemeList builtin_theme_families(std::span<const std::string_view> embedded,
                                 const std::vector<std::filesystem::path> &folders,
                                 const ThemeDiagnostics &diagnostics) {
  ThemeList list;
  for (std::string_view doc : embedded)
    if (auto family = parse_theme_family(doc))
      add_theme_family(list, *family);
  // Chosen before the folders are read, so a folder theme with the default's name does not take
  // its place. Loading only appends, which keeps the index right.
  list.selected = find_theme(list, default_theme_name).value_or(0);
  for (const auto &folder : folders)
    load_theme_folder(list, folder, diagnostics);
  return list;
}

void replace_theme_entries(ThemeList &list, std::vector<ThemeEntry> entries) {
  list.entries = std::move(entries);
  list.selected = find_theme(list, default_theme_name).value_or(0);
}

// The reference may point into the entries, so it must not be kept across a change to the list.
const ThemeColors &theme_colors_in_use(const ThemeList &list) {
  return list.selected < list.entries.size() ? list.entries[list.selected].colors
                                             : fallback_theme_colors();
}

bool merge_theme_entries(ThemeList &list, std::vector<ThemeEntry> entries) {
  const bool had = list.selected < list.entries.size();
  // Name and colours are copied before the loop, because overwriting or appending entries would
  // change or invalidate what a reference points to.
  const std::string name = had ? list.entries[list.selected].name : std::string(default_theme_name);
  const ThemeColors before = theme_colors_in_use(list);
  for (ThemeEntry &entry : entries) {
    // The lookup sees entries added earlier in this loop, so of two incoming themes with one name
    // the later wins.
    if (auto at = find_theme(list, entry.name))
      list.entries[*at] = std::move(entry);
    else
      list.entries.push_back(std::move(entry));
  }
  list.selected = find_theme(list, name)
                      .or_else([&] { return find_theme(list, default_theme_name); })
                      .value_or(0);
  return !(theme_colors_in_use(list) == before);
}

} // namespace selvor
