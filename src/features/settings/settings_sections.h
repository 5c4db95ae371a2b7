#pragma once

#include "features/settings/settings_toggles.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// The special panels a section shows besides its rows, in this order.
enum class SettingsPanel : std::size_t { theme, keymap, import, script_syntax, sync, data_folder };
inline constexpr std::size_t settings_panel_count = 6;
using SettingsPanels = std::array<bool, settings_panel_count>;

struct SettingsSection {
  std::string_view name;
  std::span<const SettingsToggle> rows;
  SettingsPanels panels{};
};

std::span<const SettingsSection> settings_sections();
inline constexpr std::size_t import_data_section = 9;

// A kept section of a search: its matching rows (positions in the section) and panels.
struct SettingsSearchMatch {
  std::vector<std::size_t> rows;
  std::size_t section = 0;
  SettingsPanels panels{};
  friend bool operator==(const SettingsSearchMatch &, const SettingsSearchMatch &) = default;
};

// `query` trimmed and lower-cased; none when nothing of the section matches.
std::optional<SettingsSearchMatch>
match_settings_section(std::string_view query, const SettingsSection &section, std::size_t index);
// The search text without surrounding white space.
std::string trim_settings_query(std::string_view text);
// Trims and lower-cases the search text, then keeps the matching sections in page order.
std::vector<SettingsSearchMatch> settings_search_matches(std::string_view search_text);
// The chosen section when a match has it, else the first match's; none for no matches.
std::optional<std::size_t> highlighted_settings_section(const std::vector<SettingsSearchMatch> &m,
                                                        std::size_t chosen);

// A navigation row: the section's forms dropped, recording stopped, the page at the top; the
// import section starts each source's scan that has not run.
void select_settings_section(SelvorApp &app, std::size_t section);

} // namespace selvor::shell
