#include "domain/records/git_panel_prefs_json.h"

#include "domain/json/fields.h"
#include "domain/json/salvage.h"

#include <fmt/format.h>

#include <tuple>

namespace selvor {

namespace {

constexpr JsonField prefs_fields[] = {
    {"tree_view"},        {"group_by"},          {"sort_by"},
    {"status_style"},     {"file_icons"},        {"folder_icons"},
    {"diff_stats"},       {"show_avatars"},      {"commit_title_max_length"},
    {"show_count_badge"}, {"starts_open"},       {"dock"},
    {"path_style"},       {"status_bar_button"}, {"fallback_branch_name"},
    {"entry_click"},      {"diff_split"},        {"word_diff"}};
constexpr JsonStruct prefs_struct{"GitPanelPrefs", prefs_fields};

template <class P> auto members(P &p) {
  return std::tie(p.tree_view, p.group_by, p.sort_by, p.status_style, p.file_icons, p.folder_icons,
                  p.diff_stats, p.show_avatars, p.commit_title_max_length, p.show_count_badge,
                  p.starts_open, p.dock, p.path_style, p.status_bar_button, p.fallback_branch_name,
                  p.entry_click, p.diff_split, p.word_diff);
}

} // namespace

JsonResult<void> read_into(JsonReader &r, GitPanelPrefs &p) {
  return std::apply([&](auto &...m) { return read_record(r, prefs_struct, m...); }, members(p));
}

void salvage_git_panel_prefs(const JsonValue &object, GitPanelPrefs &prefs,
                             std::vector<std::string> &dropped, std::string_view prefix) {
  salvage_members<GitPanelPrefs>(
      object, prefs_struct, prefs,
      [](JsonReader &r, GitPanelPrefs &p, std::size_t id) {
        return std::apply([&](auto &...m) { return read_field_at(r, id, m...); }, members(p));
      },
      dropped, prefix);
}

JsonResult<GitPanelPrefs> git_panel_prefs_from_value(const JsonValue &value) {
  // A parsed array has a length to name; read as text it would only show trailing characters.
  if (value.is_array() && value.items().size() > std::size(prefs_fields))
    return std::unexpected(
        JsonError{fmt::format("invalid length {}, expected struct {} with {} elements",
                              value.items().size(), prefs_struct.name, std::size(prefs_fields))});
  return read_from_value<GitPanelPrefs>(value);
}

void write_value(JsonWriter &w, const GitPanelPrefs &p) {
  std::apply([&](const auto &...m) { write_record(w, prefs_struct, m...); }, members(p));
}

} // namespace selvor
