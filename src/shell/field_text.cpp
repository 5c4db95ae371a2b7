#include "shell/field_text.h"

#include "app/selvor_app.h"
#include "shell/field_kinds.h"

namespace selvor::shell {

// Each kind's row says where its text lives; a kind whose row names no place keeps its one text
// in the shell.
std::string *field_text_mut(SelvorApp &app, FieldId field) {
  if (field.is_none())
    return nullptr;
  const FieldKindRow &row = field_kind_row(field.kind);
  if (row.holds_no_text)
    return nullptr;
  return row.text ? row.text(app, field) : &app.shell.field_texts[field.kind];
}

std::optional<std::string> field_model_text(const SelvorApp &app, FieldId field) {
  if (field.is_none())
    return std::nullopt;
  const FieldKindRow &row = field_kind_row(field.kind);
  if (row.holds_no_text)
    return std::nullopt;
  if (row.read_text)
    return row.read_text(app, field);
  // Reading through the place the text is written changes nothing.
  if (row.text) {
    const std::string *text = row.text(const_cast<SelvorApp &>(app), field);
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
  auto it = app.shell.field_texts.find(field.kind);
  return it == app.shell.field_texts.end() ? std::string() : it->second;
}

} // namespace selvor::shell
