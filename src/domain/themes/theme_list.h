#pragma once

#include "domain/themes/theme_colors.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace selvor {

inline constexpr std::string_view default_theme_name = "One Dark";

// The themes to choose from and the one in use; an index past the end selects none.
struct ThemeList {
  std::vector<ThemeEntry> entries;
  std::size_t selected = 0;
  // The lines about theme files left out when the list was read ("skipping theme file ...").
  std::vector<std::string> skipped;
};

// Where a line about a skipped theme file goes (standard error unless told otherwise).
using ThemeDiagnostics = std::function<void(std::string_view line)>;
void theme_diagnostics_to_stderr(std::string_view line);

// A theme family document read leniently; nothing is resolved yet.
std::expected<ThemeFamily, Error> parse_theme_family(std::string_view text);

// Appends one resolved entry per theme of the family, in order; the selection stays.
void add_theme_family(ThemeList &list, const ThemeFamily &family, std::string_view source = {});

// The embedded families (a document that does not read is passed over), the selection on the
// default theme, then the themes of every folder.
ThemeList builtin_theme_families(std::span<const std::string_view> embedded,
                                 const std::vector<std::filesystem::path> &folders,
                                 const ThemeDiagnostics &diagnostics = theme_diagnostics_to_stderr);

// The new entries take the old ones' place; the default theme is selected.
void replace_theme_entries(ThemeList &list, std::vector<ThemeEntry> entries);

// Overwrites entries of the same name in place and appends the others, keeping the theme in use
// by name; true when the colours in use changed.
bool merge_theme_entries(ThemeList &list, std::vector<ThemeEntry> entries);

// The selected entry's colours, or the fallback colours.
const ThemeColors &theme_colors_in_use(const ThemeList &list);

// The first entry of that name, or none.
std::optional<std::size_t> find_theme(const ThemeList &list, std::string_view name);

} // namespace selvor
