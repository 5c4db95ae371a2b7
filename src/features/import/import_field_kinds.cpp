// The import's fields: the key typed for each Yaak workspace.
#include "app/selvor_app.h"
#include "shell/field_kinds.h"

#include <array>

namespace selvor::shell {
namespace {

// Row numbers this high are no workspace's: they would make the list of keys huge.
constexpr std::uint64_t yaak_key_rows = 100000;

// Each Yaak workspace has a key of its own, by its place in the list.
std::string *yaak_key_text(SelvorApp &app, FieldId field) {
  auto &keys = app.shell.yaak_workspace_keys;
  if (field.row >= yaak_key_rows)
    return nullptr;
  if (field.row >= keys.size())
    keys.resize(field.row + 1);
  return &keys[field.row];
}

// One not typed yet is empty.
std::optional<std::string> read_yaak_key_text(const SelvorApp &app, FieldId field) {
  const auto &keys = app.shell.yaak_workspace_keys;
  return field.row < keys.size() ? keys[field.row] : std::string();
}

std::array<FieldKindRow, 1> make_import_rows() {
  FieldKindRow key;
  key.kind = FieldKind::YaakWorkspaceKey;
  key.text = yaak_key_text;
  key.read_text = read_yaak_key_text;
  return {key};
}

} // namespace

std::span<const FieldKindRow> import_field_kinds() {
  static const std::array<FieldKindRow, 1> rows = make_import_rows();
  return rows;
}

} // namespace selvor::shell
