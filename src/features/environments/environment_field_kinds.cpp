// The environment panel's fields and the switcher's search.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/environments/env_rows.h"
#include "features/environments/environment_actions.h"
#include "shell/field_kinds.h"

#include <array>

namespace selvor::shell {
namespace {

using K = FieldKind;

void save_profile(SelvorApp &app, FieldId) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// The environment's name is committed on Enter, as the sidebar's renames are, so that its file
// moves once and not at every keystroke.
const char *rename_on_enter(SelvorApp &app, EnterKey) {
  sidebar::commit_environment_name(app);
  return "rename_environment";
}

void name_typed(SelvorApp &app, FieldId f) {
  sidebar::note_environment_name_typed(app);
  save_profile(app, f);
}

void commit_name(SelvorApp &app) { sidebar::commit_environment_name(app); }

// A variable's key or value lives in the row of the list the panel's field opened on.
std::optional<std::string> read_env_row_text(const SelvorApp &app, FieldId field) {
  // Read without taking the library for writing, which would copy it.
  const std::string *text = sidebar::env_row_text(app, field);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::string switcher_placeholder(const SelvorApp &app) {
  return app.shell.overlays.env_switcher_creating
             ? "Type to create environment..."
             : "Switch environment, or type a name to create one";
}

FieldKindRow variable_cell(K kind, input::InputMode mode) {
  FieldKindRow r;
  r.kind = kind;
  r.mode = mode;
  r.passes_tab_and_newline = mode == input::InputMode::auto_height;
  r.row_list = 10;
  r.add_row = sidebar::add_env_variable_row;
  // KEY=VALUE lines pasted into a variable become rows.
  r.reports_pastes = true;
  r.paste_rows = sidebar::paste_env_rows;
  r.after_edit = save_profile;
  r.in_env_panel = true;
  r.text = sidebar::env_row_text_mut;
  r.read_text = read_env_row_text;
  // Another list chosen in the panel shows its own rows' texts.
  r.follows_target = true;
  return r;
}

std::array<FieldKindRow, 4> make_rows() {
  FieldKindRow name;
  name.kind = K::EnvName;
  name.enter = rename_on_enter;
  name.after_edit = name_typed;
  name.commit_on_leave = commit_name;
  name.in_env_panel = true;
  FieldKindRow search;
  search.kind = K::EnvironmentSearch;
  search.placeholder_of = switcher_placeholder;
  search.takes_tab = false;
  search.kept_in_step = true;
  return {name, variable_cell(K::EnvVarKey, input::InputMode::single_line),
          variable_cell(K::EnvVarValue, input::InputMode::auto_height), search};
}

const std::array<FieldKindRow, 4> rows = make_rows();

} // namespace

std::span<const FieldKindRow> environment_field_kinds() { return rows; }

} // namespace selvor::shell
