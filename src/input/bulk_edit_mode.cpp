/*
 * Shows one key-value table of a request as editable text and keeps the fields derived from that
 * request up to date. A toggle fills the text and reports the focus and status changes for the
 * caller to carry out; the sync then refreshes whichever fields are not focused.
 */
#include "input/bulk_edit_mode.h"

#include "domain/records/bulk_edit.h"

namespace selvor::input {

std::string_view bulk_table_name(BulkTable table) {
  switch (table) {
  case BulkTable::parameters:
    return "parameters";
  case BulkTable::headers:
    return "headers";
  case BulkTable::form_fields:
    return "fields";
  case BulkTable::none:
    break;
  }
  return "";
}

const std::vector<KeyValue> &bulk_table_rows(const RequestState &request, BulkTable table) {
  // Static, because the function returns a reference that must outlive the call. The other cases
  // refer into `request` and are valid only as long as it is.
  static const std::vector<KeyValue> no_rows;
  switch (table) {
  case BulkTable::parameters:
    return request.params;
  case BulkTable::headers:
    return request.headers;
  case BulkTable::form_fields:
    return request.form_params;
  case BulkTable::none:
    break;
  }
  return no_rows;
}

BulkToggleOutcome toggle_bulk_edit(DerivedTexts &texts, BulkTable table,
                                   const RequestState &request, FieldId focused) {
  BulkToggleOutcome out;
  if (table == BulkTable::none)
    return out;
  // Toggling the active table leaves bulk edit. Toggling a different one switches straight to it,
  // replacing the text.
  if (texts.table == table) {
    texts.table = BulkTable::none;
    texts.bulk_text.clear();
    // Focus is dropped only if the bulk field had it; focus elsewhere is untouched.
    out.drop_focus = focused == field(FieldKind::BulkEdit);
    return out;
  }
  texts.table = table;
  texts.bulk_text = rows_to_bulk_text(bulk_table_rows(request, table));
  out.focus_bulk_field = true;
  out.status = "Editing " + std::string(bulk_table_name(table)) + " as text";
  return out;
}

void sync_derived_inputs(DerivedTexts &texts, const RequestState &request, FieldId focused) {
  // While a field is typed into, its text is the user's, not the request's.
  if (texts.table != BulkTable::none && focused != field(FieldKind::BulkEdit))
    texts.bulk_text = rows_to_bulk_text(bulk_table_rows(request, texts.table));
  if (focused != field(FieldKind::SettingsMaxRedirects))
    texts.max_redirects_text = std::to_string(request.settings.max_redirects);
  if (focused != field(FieldKind::SettingsTimeout))
    texts.timeout_text = std::to_string(request.settings.timeout_secs);
}

} // namespace selvor::input
