/*
 * Maps the settings record to and from its JSON text through one table of keys and one matching
 * tuple of members, which the reader, the writer and the salvage path share. A strict read takes
 * the whole document or nothing. The start-up load tries that first and, when only the members are
 * at fault, goes over the parsed value again and keeps what reads. For git sync, a copy limited to
 * portable preferences can be turned into a JSON value and read back from one.
 */
#include "domain/documents/settings_document.h"

#include "domain/json/salvage.h"
#include "domain/records/git_panel_prefs_json.h"

#include <fmt/format.h>

#include <tuple>

namespace selvor {

namespace {

// A row's position is the field's id, and the same position in members() supplies the variable it
// is read into or written from. A new setting therefore needs a row here and an entry there at the
// same place; two swapped entries of the same type would still compile and exchange their values.
constexpr JsonField settings_fields[] = {{"kind", true},
                                         {"schema_version", true},
                                         {"theme"},
                                         {"animations"},
                                         {"stream_responses"},
                                         {"show_full_url_params"},
                                         {"compact_sidebar"},
                                         {"show_sidebar_age"},
                                         {"label_requests_by_endpoint"},
                                         {"kv_grid_layout"},
                                         {"always_show_full_kv"},
                                         {"show_kv_notes"},
                                         {"auto_date_parsing"},
                                         {"cookies_enabled"},
                                         {"script_syntax"},
                                         {"onboarding_done"},
                                         {"starter_collection_seeded"},
                                         {"git_sync_interval_minutes"},
                                         {"git_sync_on_close"},
                                         {"show_advanced_sync_panel"},
                                         {"autosave_requests"},
                                         {"telemetry_diagnostics"},
                                         {"git_group_by_status"},
                                         {"git_confirm_discard"},
                                         {"git_collapse_untracked"},
                                         {"git_panel"},
                                         {"keymap_preset"}};
constexpr JsonStruct settings_struct{"SettingsDocument", settings_fields};

// Being a template, it ties a const document for writing and a mutable one for reading, so both
// directions share a single order. The tuple holds references, so the document must outlive it.
template <class D> auto members(D &s) {
  return std::tie(s.kind, s.schema_version, s.theme, s.animations, s.stream_responses,
                  s.show_full_url_params, s.compact_sidebar, s.show_sidebar_age,
                  s.label_requests_by_endpoint, s.kv_grid_layout, s.always_show_full_kv,
                  s.show_kv_notes, s.auto_date_parsing, s.cookies_enabled, s.script_syntax,
                  s.onboarding_done, s.starter_collection_seeded, s.git_sync_interval_minutes,
                  s.git_sync_on_close, s.show_advanced_sync_panel, s.autosave_requests,
                  s.telemetry_diagnostics, s.git_group_by_status, s.git_confirm_discard,
                  s.git_collapse_untracked, s.git_panel, s.keymap_preset);
}

} // namespace

std::size_t settings_field_id(std::string_view key) { return settings_struct.field_id(key); }

JsonResult<void> read_into(JsonReader &r, SettingsDocument &s) {
  return std::apply([&](auto &...m) { return read_record(r, settings_struct, m...); }, members(s));
}

void write_value(JsonWriter &w, const SettingsDocument &s) {
  std::apply([&](const auto &...m) { write_record(w, settings_struct, m...); }, members(s));
}

DocumentResult<SettingsDocument> read_settings_document(std::string_view text) {
  return read_stored_document<SettingsDocument>(text, kind_settings);
}

std::string write_settings_document(const SettingsDocument &settings) {
  return write_stored_document(settings);
}

// The result falls into one of three cases: a whole read leaves `failure` empty; an envelope
// error, or text that is not a JSON object, leaves the default document with `failure` set;
// anything else goes to salvage, also with `failure` set.
SettingsLoad load_settings_document(std::string_view text) {
  SettingsLoad load;
  auto whole = read_settings_document(text);
  if (whole) {
    load.document = std::move(*whole);
    return load;
  }
  load.failure = whole.error();
  // A DocumentError as the cause ends the load here, before any member is looked at, so the
  // defaults stand.
  if (std::holds_alternative<DocumentError>(whole.error().cause))
    return load;
  auto value = parse_json(text);
  if (!value || !value->is_object())
    return load;
  // Looked up by name so that the comparison below still holds when rows are added or moved.
  const std::size_t git_panel_id = settings_field_id("git_panel");
  // Each member is read by its id into a scratch document through the same tuple order. The last
  // callback takes over a git panel that is an object, so one bad preference inside it does not
  // cost the others.
  salvage_members<SettingsDocument>(
      *value, settings_struct, load.document,
      [](JsonReader &reader, SettingsDocument &scratch, std::size_t id) {
        return std::apply([&](auto &...m) { return read_field_at(reader, id, m...); },
                          members(scratch));
      },
      load.dropped, {},
      [&](std::size_t id, const JsonValue &member) {
        if (id != git_panel_id || !member.is_object())
          return false;
        // Starts the panel from its defaults before the members that read are laid over it. Those
        // that fail are reported under the "git_panel." prefix, so they can be told from top-level
        // keys.
        load.document.git_panel = GitPanelPrefs{};
        salvage_git_panel_prefs(member, load.document.git_panel, load.dropped, "git_panel.");
        return true;
      });
  // Only the members are kept; the envelope of a settings document is fixed.
  load.document.kind = std::string(kind_settings);
  load.document.schema_version = current_schema_version;
  return load;
}

// This is a list of what may travel: a setting not copied here stays at its default in the synced
// value, so a new field is left out until a line is added for it.
SettingsDocument portable_settings(const SettingsDocument &s) {
  SettingsDocument p = default_settings_document();
  p.theme = s.theme;
  p.animations = s.animations;
  p.stream_responses = s.stream_responses;
  p.show_full_url_params = s.show_full_url_params;
  p.compact_sidebar = s.compact_sidebar;
  p.show_sidebar_age = s.show_sidebar_age;
  p.label_requests_by_endpoint = s.label_requests_by_endpoint;
  p.kv_grid_layout = s.kv_grid_layout;
  p.always_show_full_kv = s.always_show_full_kv;
  p.show_kv_notes = s.show_kv_notes;
  p.auto_date_parsing = s.auto_date_parsing;
  p.cookies_enabled = s.cookies_enabled;
  p.script_syntax = s.script_syntax;
  p.keymap_preset = s.keymap_preset;
  return p;
}

JsonValue settings_to_value(const SettingsDocument &settings) {
  JsonWriter w(JsonLayout::compact);
  write_value(w, settings);
  // Our own output always parses.
  return *parse_json(w.text());
}

// The git panel is checked before the document as a whole, so its error is the one returned even
// if an earlier member is wrong too. Members of other names get an empty success and pass through
// the loop. A value that is not an object skips the loop and is left to the general reader.
JsonResult<SettingsDocument> settings_from_value(const JsonValue &value) {
  // The panel's record has a reader for parsed values, which names the length of a too-long
  // array form instead of pointing at trailing characters of a text nobody wrote.
  if (value.is_object())
    for (const JsonMember &member : value.members())
      if (auto prefs = member.name == "git_panel" ? git_panel_prefs_from_value(member.value)
                                                  : JsonResult<GitPanelPrefs>{};
          !prefs)
        return std::unexpected(std::move(prefs.error()));
  return read_from_value<SettingsDocument>(value);
}

} // namespace selvor
