// The settings page's searches.
#include "app/selvor_app.h"
#include "shell/field_kinds.h"
#include "shell/hosted_fields.h"

#include <array>

namespace selvor::shell {
namespace {

// Escape in a search that holds text empties it; in an empty one Escape closes the page.
template <FieldKind kind> const char *clear_search(SelvorApp &app) {
  std::string &text = app.shell.field_texts[kind];
  if (text.empty())
    return nullptr;
  text.clear();
  shell::place_focused_caret(app, {});
  return "clear_settings_search";
}

template <FieldKind kind> FieldKindRow search(std::string_view placeholder) {
  FieldKindRow r;
  r.kind = kind;
  r.placeholder = placeholder;
  r.takes_tab = false;
  r.escape = clear_search<kind>;
  r.kept_in_step = true;
  return r;
}

const std::array<FieldKindRow, 2> rows = {
    search<FieldKind::SettingsSearch>("Search settings"),
    search<FieldKind::KeymapSearch>("Search actions or keys")};

} // namespace

std::span<const FieldKindRow> settings_field_kinds() { return rows; }

} // namespace selvor::shell
