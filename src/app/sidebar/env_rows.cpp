/*
 * Reads and edits the rows of the variable list being edited, found through `editing_variables`.
 * Calls with no list or a row past its end do nothing. The add, remove and toggle functions save
 * after a change; `env_row_text_mut` only hands out a pointer, so saving is left to its caller.
 */
#include "app/sidebar/env_rows.h"

#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "app/sidebar/env_editing.h"
#include "app/sidebar/environments.h"

namespace selvor::sidebar {

namespace {

bool is_row_field(FieldKind k) { return k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue; }

// The range is checked on the read-only list, so a bad row returns before the mutable list is
// asked for.
EnvVar *row_mut(SelvorApp &app, std::size_t row) {
  if (!editing_variables(app) || row >= editing_variables(app)->size())
    return nullptr;
  auto *rows = editing_variables_mut(app);
  return rows ? &(*rows)[row] : nullptr;
}

} // namespace

const std::string *env_row_text(const SelvorApp &app, FieldId field) {
  const auto *rows = editing_variables(app);
  if (!is_row_field(field.kind) || !rows || field.row >= rows->size())
    return nullptr;
  const EnvVar &v = (*rows)[field.row];
  return field.kind == FieldKind::EnvVarKey ? &v.key : &v.value;
}

std::string *env_row_text_mut(SelvorApp &app, FieldId field) {
  if (!is_row_field(field.kind))
    return nullptr;
  EnvVar *v = row_mut(app, field.row);
  if (!v)
    return nullptr;
  return field.kind == FieldKind::EnvVarKey ? &v->key : &v->value;
}

bool editing_linked_environment(const SelvorApp &app) {
  if (!app.env_editing_id)
    return false;
  // The first environment with the id decides; one that belongs to no collection counts as not
  // linked.
  for (const auto &c : app.collections())
    for (const auto &e : c.environments)
      if (e.id == *app.env_editing_id)
        return !c.linked_path.empty();
  return false;
}

void add_env_variable_row(SelvorApp &app) {
  auto *rows = editing_variables_mut(app);
  if (!rows)
    return;
  EnvVar v;
  v.enabled = true;
  rows->push_back(v);
  // Focused after the push, when the last index names the new row.
  shell::focus_field(app.shell, field(FieldKind::EnvVarKey, rows->size() - 1));
  save_profile(app);
}

void remove_env_variable_row(SelvorApp &app, std::size_t row) {
  if (!editing_variables(app) || row >= editing_variables(app)->size())
    return;
  auto *rows = editing_variables_mut(app);
  rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(row));
  FieldId f = app.shell.focus.focused_field;
  // Later rows move up by one: with row 1 removed, a focus on row 3 would point at the former row
  // 4. A focus on an earlier row stays.
  if (is_row_field(f.kind) && f.row >= row)
    shell::drop_focus(app.shell);
  save_profile(app);
}

void toggle_env_variable_enabled(SelvorApp &app, std::size_t row) {
  if (EnvVar *v = row_mut(app, row)) {
    v->enabled = !v->enabled;
    save_profile(app);
  }
}

void toggle_env_variable_secret(SelvorApp &app, std::size_t row) {
  if (EnvVar *v = row_mut(app, row)) {
    v->secret = !v->secret;
    save_profile(app);
  }
}

void toggle_env_variable_local(SelvorApp &app, std::size_t row) {
  if (!editing_linked_environment(app))
    return;
  if (EnvVar *v = row_mut(app, row)) {
    v->local = !v->local;
    save_profile(app);
  }
}

} // namespace selvor::sidebar
