/*
 * Maps a text field's id to the string in the app's model that holds its text. Request-scoped
 * fields lead into the active tab's request; the other fields lead to the shell's `field_texts`
 * entry for their kind. `field_text_mut` returns a pointer for editing, and `field_model_text`
 * returns a copy. A pointer to a row's text goes stale once rows are added to or removed from its
 * list.
 */
#include "app/shell/field_text.h"

#include "app/selvor_app.h"
#include "app/shell/tabs.h"

#include <algorithm>

namespace selvor::shell {
namespace {

// The bound is checked on the full 64-bit row, so an id that outlived its row gives null.
template <class Row> Row *row_at(std::vector<Row> &rows, std::uint64_t row) {
  return row < rows.size() ? &rows[row] : nullptr;
}

std::string *request_text(RequestState &r, FieldId f) {
  switch (f.kind) {
  case FieldKind::Url:
    return &r.url;
  case FieldKind::Body:
    return &r.body;
  case FieldKind::GraphQlQuery:
    return &r.graphql.query;
  case FieldKind::GraphQlVariables:
    return &r.graphql.variables;
  case FieldKind::BinaryFilePath:
    return &r.binary_file;
  default:
    break;
  }
  // Part 0 is the key, 1 the value, anything else the description. HeaderDesc with row 2 gives
  // `headers[2].description`, or null when there are only two headers.
  auto kv = [&](std::vector<KeyValue> &rows, int part) -> std::string * {
    KeyValue *row = row_at(rows, f.row);
    if (!row)
      return nullptr;
    return part == 0 ? &row->key : part == 1 ? &row->value : &row->description;
  };
  switch (f.kind) {
  case FieldKind::ParamKey:
    return kv(r.params, 0);
  case FieldKind::ParamValue:
    return kv(r.params, 1);
  case FieldKind::ParamDesc:
    return kv(r.params, 2);
  case FieldKind::PathParamValue:
    return kv(r.path_params, 1);
  case FieldKind::PathParamDesc:
    return kv(r.path_params, 2);
  case FieldKind::HeaderKey:
    return kv(r.headers, 0);
  case FieldKind::HeaderValue:
    return kv(r.headers, 1);
  case FieldKind::HeaderDesc:
    return kv(r.headers, 2);
  case FieldKind::FormKey:
    return kv(r.form_params, 0);
  case FieldKind::FormValue:
    return kv(r.form_params, 1);
  case FieldKind::FormDesc:
    return kv(r.form_params, 2);
  case FieldKind::MultipartKey:
  case FieldKind::MultipartValue:
  case FieldKind::MultipartDesc: {
    MultipartParam *row = row_at(r.multipart_params, f.row);
    if (!row)
      return nullptr;
    return f.kind == FieldKind::MultipartKey     ? &row->key
           : f.kind == FieldKind::MultipartValue ? &row->value
                                                 : &row->description;
  }
  default:
    return nullptr;
  }
}

} // namespace

std::string *field_text_mut(SelvorApp &app, FieldId field) {
  if (field.is_none() || field.kind == FieldKind::ScopeScript)
    return nullptr;
  // `operator[]` adds an empty text on first use, so a field never typed in still gets a valid
  // pointer.
  if (!field_is_request_scoped(field))
    return &app.shell.field_texts[field.kind];
  // Only an open tab's request is edited, never a tab made up for the edit.
  auto &tabs = app.shell.tabs.request_tabs;
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const RequestTab &t) {
    return t.id == app.shell.tabs.active_request_tab_id;
  });
  return it == tabs.end() ? nullptr : request_text(it->request, field);
}

std::optional<std::string> field_model_text(const SelvorApp &app, FieldId field) {
  // Looked up with `find`, because `field_text_mut` would insert an entry into an app passed as
  // const. An app-level field without an entry reads as empty text, not as none.
  if (!field.is_none() && field.kind != FieldKind::ScopeScript && !field_is_request_scoped(field)) {
    auto it = app.shell.field_texts.find(field.kind);
    return it == app.shell.field_texts.end() ? std::string() : it->second;
  }
  // The request texts are read through the same mapping; reading changes nothing.
  if (auto *text = field_text_mut(const_cast<SelvorApp &>(app), field))
    return *text;
  return std::nullopt;
}

} // namespace selvor::shell
