#pragma once

#include "domain/records/keymap_preset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// The other clients whose data can be brought over, in their fixed order.
enum class ImportSource : std::uint8_t { postman, bruno, yaak, insomnia };
inline constexpr std::size_t import_source_count = 4;
std::string_view import_source_name(ImportSource source);

// One built-in theme family with its two variants.
struct ThemeFamily {
  std::string_view label;
  std::string_view light;
  std::string_view dark;
};
const std::array<ThemeFamily, 3> &theme_families();

// The name of the active theme, "One Dark" when the chosen index is outside the list.
std::string current_theme_name(const SelvorApp &app);
// The active theme draws on a light background.

// Makes the first theme of that name active (else "One Dark", else the first), reports
// "Theme: " with the theme actually chosen and saves.
void apply_theme_by_name(SelvorApp &app, std::string_view name);
// The onboarding's theme choices: nothing when that theme is already the active one.
void choose_onboarding_theme(SelvorApp &app, std::string_view name);
// "Light" or "Dark": the variant of the active family, or of "One" when none is active.
void choose_theme_mode(SelvorApp &app, bool dark);

// Switches the base keymap; the preset already chosen changes nothing.
void choose_keymap_preset(SelvorApp &app, KeymapPreset preset);
// "Selvor (Default)", "Bruno", ...
std::string_view keymap_preset_status_name(KeymapPreset preset);

// "Continue" on the basics page starts the scans once; "Finish Setup" on the import page marks
// onboarding done, saves and makes sure a request tab is open.
void onboarding_continue_or_finish(SelvorApp &app, bool on_import_page);
void onboarding_back(SelvorApp &app);

// The source with the most requests found; a tie keeps the earlier one; none when all are 0.
std::optional<ImportSource>
recommended_import_source(const std::array<std::size_t, import_source_count> &request_counts);
// "12 requests found", "1 request found".
std::string requests_found_label(std::size_t count);

// Opens the settings at its import section for that source and starts its scan unless it has
// found something (or, for Insomnia, has been scanned).
void open_import_source(SelvorApp &app, ImportSource source);

// The miniature window of a theme card: every card has the same bars, only the colours differ.
inline constexpr float theme_preview_seed = 48879.0f;
// The width of sidebar bar i as a fraction of the sidebar.
float preview_sidebar_bar_fraction(int i, float seed = theme_preview_seed);
// The left margin of code line i as a fraction of the editor width: 0, .1, .2, .2, .1, 0, ...
float preview_line_indent(int i);
// The number of tokens of code line i, 2 to 5.
int preview_line_tokens(int i, float seed = theme_preview_seed);
// The width of token j of line i as a fraction of the line.
float preview_token_fraction(int i, int j, float seed = theme_preview_seed);
// The position in the token palette (magenta, info, success, text), 0 to 3.
int preview_token_colour(int i, int j, float seed = theme_preview_seed);

} // namespace selvor::shell
