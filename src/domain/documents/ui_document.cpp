/*
 * Stores the window layout and the local session, with its optional feedback draft, as JSON
 * records. Each record has a table of keys, and the read and write functions pass the members in
 * the order of that table. The document readers add the envelope check for their kind on top of
 * these record functions.
 */
#include "domain/documents/ui_document.h"

namespace selvor {

namespace {

// Keys and members are matched by position alone, so a new row needs its member at the same place
// in both read_into and write_value. Several neighbours share a type, and a swap among them would
// compile unnoticed.
constexpr JsonField ui_fields[] = {
    {"kind", true},        {"schema_version", true}, {"sidebar_width"},
    {"sidebar_collapsed"}, {"code_panel_width"},     {"code_panel_open"},
    {"env_panel_width"},   {"sync_panel_width"},     {"response_split_fraction"},
    {"env_panel_open"},    {"response_hidden"}};
constexpr JsonStruct ui_struct{"UiDocument", ui_fields};

// The draft has to stay the last row: the writer leaves it out by taking only the first three.
constexpr JsonField local_fields[] = {
    {"kind", true}, {"schema_version", true}, {"active_workspace"}, {"feedback_draft"}};
constexpr JsonStruct local_struct{"LocalSessionDocument", local_fields};

constexpr JsonField draft_fields[] = {{"title"}, {"description"}, {"email"}, {"screenshots"}};
constexpr JsonStruct draft_struct{"FeedbackDraft", draft_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, UiDocument &u) {
  return read_record(r, ui_struct, u.kind, u.schema_version, u.sidebar_width, u.sidebar_collapsed,
                     u.code_panel_width, u.code_panel_open, u.env_panel_width, u.sync_panel_width,
                     u.response_split_fraction, u.env_panel_open, u.response_hidden);
}

JsonResult<void> read_into(JsonReader &r, FeedbackDraft &d) {
  return read_record(r, draft_struct, d.title, d.description, d.email, d.screenshots);
}

JsonResult<void> read_into(JsonReader &r, LocalSessionDocument &l) {
  return read_record(r, local_struct, l.kind, l.schema_version, l.active_workspace,
                     l.feedback_draft);
}

void write_value(JsonWriter &w, const UiDocument &u) {
  write_record(w, ui_struct, u.kind, u.schema_version, u.sidebar_width, u.sidebar_collapsed,
               u.code_panel_width, u.code_panel_open, u.env_panel_width, u.sync_panel_width,
               u.response_split_fraction, u.env_panel_open, u.response_hidden);
}

void write_value(JsonWriter &w, const FeedbackDraft &d) {
  write_record(w, draft_struct, d.title, d.description, d.email, d.screenshots);
}

void write_value(JsonWriter &w, const LocalSessionDocument &l) {
  // Without a draft the key is left out altogether, not written as null, so the shortened table
  // must go with exactly three values.
  if (!l.feedback_draft) {
    write_record(w, JsonStruct{local_struct.name, local_struct.fields.first(3)}, l.kind,
                 l.schema_version, l.active_workspace);
    return;
  }
  // The draft is dereferenced here, so it is written as a plain object under its key.
  write_record(w, local_struct, l.kind, l.schema_version, l.active_workspace, *l.feedback_draft);
}

DocumentResult<UiDocument> read_ui_document(std::string_view text) {
  return read_stored_document<UiDocument>(text, kind_ui);
}

DocumentResult<LocalSessionDocument> read_local_session_document(std::string_view text) {
  return read_stored_document<LocalSessionDocument>(text, kind_local_session);
}

} // namespace selvor
