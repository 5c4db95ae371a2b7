/*
 * Reads and writes the session document, and recovers what it can from one that does not read as a
 * whole. Both reading paths end in read_session_field, which uses a member's position in
 * session_fields to pick the matching reference from fields_of. load_session_document tries the
 * strict read first and turns to salvage only after a JSON error, then goes member by member and
 * tab by tab. Whatever it loses is listed in `dropped`.
 */
#include "domain/documents/session_document.h"

#include "domain/json/salvage.h"
#include "domain/records/session_tab_json.h"

#include <fmt/format.h>

#include <tuple>

namespace selvor {

namespace {

// A member's position here is the index read_session_field receives, so fields_of must list the
// members in the same order. Index 6, for example, is `sidebar_view` in both. A new member needs
// an entry at the same place in each, and a line in write_value.
constexpr JsonField session_fields[] = {{"kind", true},
                                        {"schema_version", true},
                                        {"active_request_tab_id"},
                                        {"active_environment_id"},
                                        {"collection_environment_ids"},
                                        {"project_collection_id"},
                                        {"sidebar_view"},
                                        {"expanded_collections"},
                                        {"request_panel"},
                                        {"response_panel"},
                                        {"script_tab"},
                                        {"vars_tab"},
                                        {"env_panel_tab"},
                                        {"env_editing_id"},
                                        {"tabs"},
                                        {"runner_tabs"},
                                        {"active_runner_id"}};
constexpr JsonStruct session_struct{"SessionDocument", session_fields};

// A view selection reads leniently; wrapped so that read_record picks that reader.
template <class E> struct View { std::optional<E> &value; };

template <class E> JsonResult<void> read_into(JsonReader &r, View<E> &view) {
  return read_view_selection(r, view.value);
}

// make_tuple turns each std::ref into a real reference, and each View holds one, so reading into
// the tuple fills `s` directly. The tuple must not outlive `s`.
auto fields_of(SessionDocument &s) {
  return std::make_tuple(
      std::ref(s.kind), std::ref(s.schema_version), std::ref(s.active_request_tab_id),
      std::ref(s.active_environment_id), std::ref(s.collection_environment_ids),
      std::ref(s.project_collection_id), View<SidebarView>{s.sidebar_view},
      std::ref(s.expanded_collections), View<RequestPanelTab>{s.request_panel},
      View<ResponsePanelTab>{s.response_panel}, View<ScriptTab>{s.script_tab},
      View<VarsTab>{s.vars_tab}, View<EnvPanelTab>{s.env_panel_tab}, std::ref(s.env_editing_id),
      std::ref(s.tabs), std::ref(s.runner_tabs), std::ref(s.active_runner_id));
}

JsonResult<void> read_session_field(JsonReader &r, SessionDocument &s, std::size_t index) {
  // Held in a named variable because the lambda takes its arguments as `auto &`: the View elements
  // of a temporary tuple would not bind to that.
  auto fields = fields_of(s);
  return std::apply([&](auto &...f) { return read_field_at(r, index, f...); }, fields);
}

// Each item is read on its own, so a bad one costs only itself and the rest keep their order. Of
// three tabs with a malformed second, the first and third are kept and one line is added to
// `dropped`.
template <class Tab>
void salvage_tabs(const JsonValue &list, std::vector<Tab> &out, std::string_view label,
                  std::vector<std::string> &dropped) {
  for (const JsonValue &item : list.items()) {
    auto tab = read_from_value<Tab>(item);
    if (tab) {
      out.push_back(std::move(*tab));
      continue;
    }
    // The id is looked up in the raw value, since the typed read has failed. An item that is no
    // object, or whose id is absent or not a string, is reported as "tab without id: ...".
    const JsonValue *id = item.is_object() ? item.find("id") : nullptr;
    const std::string name = id && id->is_string() ? id->text() : std::string("without id");
    dropped.push_back(fmt::format("{} {}: {}", label, name, tab.error().message));
  }
}

} // namespace

JsonResult<void> read_into(JsonReader &r, SessionDocument &s) {
  return read_struct(r, session_struct,
                     [&](std::size_t index) { return read_session_field(r, s, index); });
}

// Written member by member, not through write_record, because the two collections below are left
// out when empty. The order follows session_fields.
void write_value(JsonWriter &w, const SessionDocument &s) {
  w.begin_object();
  write_member(w, "kind", s.kind);
  write_member(w, "schema_version", s.schema_version);
  write_member(w, "active_request_tab_id", s.active_request_tab_id);
  write_member(w, "active_environment_id", s.active_environment_id);
  if (!s.collection_environment_ids.empty())
    write_member(w, "collection_environment_ids", s.collection_environment_ids);
  write_member(w, "project_collection_id", s.project_collection_id);
  write_member(w, "sidebar_view", s.sidebar_view);
  if (!s.expanded_collections.empty())
    write_member(w, "expanded_collections", s.expanded_collections);
  write_member(w, "request_panel", s.request_panel);
  write_member(w, "response_panel", s.response_panel);
  write_member(w, "script_tab", s.script_tab);
  write_member(w, "vars_tab", s.vars_tab);
  write_member(w, "env_panel_tab", s.env_panel_tab);
  write_member(w, "env_editing_id", s.env_editing_id);
  write_member(w, "tabs", s.tabs);
  write_member(w, "runner_tabs", s.runner_tabs);
  write_member(w, "active_runner_id", s.active_runner_id);
  w.end_object();
}

// Compares ids exactly and returns none for an empty runner list.
std::optional<std::string> SessionDocument::restored_active_runner_id() const {
  if (active_runner_id)
    for (const SessionRunnerTab &tab : runner_tabs)
      if (tab.id == *active_runner_id)
        return active_runner_id;
  return std::nullopt;
}

DocumentResult<SessionDocument> read_session_document_text(std::string_view text) {
  return read_stored_document<SessionDocument>(text, kind_session);
}

std::string write_session_document(const SessionDocument &session) {
  return write_stored_document(session);
}

SessionLoad load_session_document(std::string_view text) {
  SessionLoad load;
  auto whole = read_session_document_text(text);
  // Success leaves `failure` unset, so preserve_file() is false.
  if (whole) {
    load.document = std::move(*whole);
    return load;
  }
  // Stays set even if salvage then recovers everything, so preserve_file() tells the caller that
  // the text on disk did not read as it stood.
  load.failure = whole.error();
  // A refused kind or version ends here with a default document: members of another format must
  // not be taken for this one's.
  if (std::holds_alternative<DocumentError>(whole.error().cause))
    return load;
  // One bad member or tab loses only itself: the next save would otherwise write a session
  // without every open tab and its unsaved edits.
  auto value = parse_json(text);
  // Salvage needs a parsed object to walk. Text cut off in the middle, for example, yields the
  // default document and the failure alone.
  if (!value || !value->is_object())
    return load;
  // The callback below is given a field id, not a name, so the two list members are looked up once
  // beforehand.
  const std::size_t tabs_id = session_struct.field_id("tabs");
  const std::size_t runner_tabs_id = session_struct.field_id("runner_tabs");
  salvage_members<SessionDocument>(
      *value, session_struct, load.document, read_session_field, load.dropped, {},
      [&](std::size_t id, const JsonValue &member) {
        // Without an array there are no items to salvage one by one, so the callback declines the
        // member by returning false, as it does for members other than the two tab lists.
        if (!member.is_array())
          return false;
        if (id == tabs_id)
          salvage_tabs(member, load.document.tabs, "tab", load.dropped);
        else if (id == runner_tabs_id)
          salvage_tabs(member, load.document.runner_tabs, "runner tab", load.dropped);
        else
          return false;
        return true;
      });
  // The stored header may itself be what failed to read, such as a missing `kind` or a version
  // written as a string. Setting both lets the salvaged document pass the envelope check once it
  // is saved again.
  load.document.kind = std::string(kind_session);
  load.document.schema_version = current_schema_version;
  return load;
}

} // namespace selvor
