/*
 * Reads and writes the open request and runner tabs of a session. Most members go straight through
 * a key table, but two parts of a request tab take a detour: the request sits inside a
 * PortableRequest wrapper, and the chosen panel is read so that an unknown name is dropped instead
 * of failing the whole tab. The lenient reader behind that is a template shared by the view
 * enumerations and instantiated here.
 */
#include "domain/records/session_tab_json.h"

#include "base/try.h"
#include "domain/json/fields.h"
#include "domain/records/request_json.h"

namespace selvor {

namespace {

constexpr JsonField tab_fields[] = {{"id", true},           {"request", true}, {"response_id"},
                                    {"project_request_id"}, {"collection_id"}, {"saved_request_id"},
                                    {"request_panel"}};
constexpr JsonStruct tab_struct{"SessionTab", tab_fields};

constexpr JsonField runner_fields[] = {{"id", true},
                                       {"collection_id", true},
                                       {"folder_id"},
                                       {"deselected"},
                                       {"collapsed_folders"},
                                       {"strip_index"},
                                       {"opened_request_tab_ids"}};
constexpr JsonStruct runner_struct{"SessionRunnerTab", runner_fields};

// The tab's panel reads as leniently as the window's: an unknown text gives none.
struct PanelSelection {
  // Refers to the tab's own member, so reading into this object fills the tab directly and nothing
  // has to be copied back.
  std::optional<RequestPanelTab> &value;
};

// The distinct type is what makes read_record pick this overload for the panel instead of the
// general handling of an optional.
JsonResult<void> read_into(JsonReader &r, PanelSelection &p) {
  return read_view_selection(r, p.value);
}

} // namespace

JsonResult<void> read_into(JsonReader &r, SessionTab &t) {
  PortableRequest wrapper;
  PanelSelection panel{t.request_panel};
  SELVOR_TRY(read_record(r, tab_struct, t.id, wrapper, t.response_id, t.project_request_id,
                         t.collection_id, t.saved_request_id, panel));
  // Reached only when the whole record was read; after a failure `t.request` is unchanged, though
  // other members may already be filled.
  t.request = std::move(wrapper.request);
  return {};
}

JsonResult<void> read_into(JsonReader &r, SessionRunnerTab &t) {
  return read_record(r, runner_struct, t.id, t.collection_id, t.folder_id, t.deselected,
                     t.collapsed_folders, t.strip_index, t.opened_request_tab_ids);
}

template <class E> JsonResult<void> read_view_selection(JsonReader &r, std::optional<E> &out) {
  std::optional<std::string> text;
  SELVOR_TRY(read_into(r, text));
  // For RequestPanelTab, "cookies" gives that panel, while null or "cookie" gives none. A value
  // that is neither null nor text has already returned an error above, with `out` untouched.
  out = text ? enum_from_text<E>(*text) : std::nullopt;
  return {};
}

// The template's body is visible only in this source file, so other files can link only against
// the instantiations listed here. A new view enumeration needs its own line.
template JsonResult<void> read_view_selection(JsonReader &, std::optional<SidebarView> &);
template JsonResult<void> read_view_selection(JsonReader &, std::optional<RequestPanelTab> &);
template JsonResult<void> read_view_selection(JsonReader &, std::optional<ResponsePanelTab> &);
template JsonResult<void> read_view_selection(JsonReader &, std::optional<ScriptTab> &);
template JsonResult<void> read_view_selection(JsonReader &, std::optional<VarsTab> &);
template JsonResult<void> read_view_selection(JsonReader &, std::optional<EnvPanelTab> &);

void write_value(JsonWriter &w, const SessionTab &t) {
  w.begin_object();
  write_member(w, "id", t.id);
  // The tab's request goes inside its one-member wrapper, as the session files written so far
  // hold it; the session document's own table shows the bare request, the tab record's the
  // wrapper, and the tab record is the one that fixes the stored form.
  w.key("request");
  // Gives "request":{"request":{...}}, the nesting that read_into above undoes through its
  // wrapper.
  w.begin_object();
  write_member(w, "request", t.request);
  w.end_object();
  write_member(w, "response_id", t.response_id);
  if (t.project_request_id)
    write_member(w, "project_request_id", *t.project_request_id);
  write_member(w, "collection_id", t.collection_id);
  write_member(w, "saved_request_id", t.saved_request_id);
  // Left out when none, so a tab read without a panel is written back without the key.
  if (t.request_panel)
    write_member(w, "request_panel", *t.request_panel);
  w.end_object();
}

void write_value(JsonWriter &w, const SessionRunnerTab &t) {
  write_record(w, runner_struct, t.id, t.collection_id, t.folder_id, t.deselected,
               t.collapsed_folders, t.strip_index, t.opened_request_tab_ids);
}

} // namespace selvor
