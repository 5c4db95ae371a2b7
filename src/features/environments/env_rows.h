#pragma once

#include "input/field_id.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The rows of the variable list the environment panel edits.
namespace selvor::sidebar {

// The key or value text of an edited row (EnvVarKey, EnvVarValue with the row), or none.
const std::string *env_row_text(const SelvorApp &app, FieldId field);
std::string *env_row_text_mut(SelvorApp &app, FieldId field);

// Whether the edited list is an environment of a collection linked to a folder, the one place
// where a row can be kept on this machine only.
bool editing_linked_environment(const SelvorApp &app);

// Makes a field of the environment panel (the name, a key or value cell) the focused field.
void focus_env_panel_field(SelvorApp &app, FieldId field);

// An empty enabled row at the end; its key field gets the focus. Saves.
void add_env_variable_row(SelvorApp &app);
// Drops the row; the focus leaves the fields of it and of the rows after it. Saves.
void remove_env_variable_row(SelvorApp &app, std::size_t row);
// A press on a row's delete button: every menu closes, then the row goes.
void delete_env_variable_row(SelvorApp &app, std::size_t row);
void toggle_env_variable_enabled(SelvorApp &app, std::size_t row);
void toggle_env_variable_secret(SelvorApp &app, std::size_t row);
// Only for an environment of a linked collection.
void toggle_env_variable_local(SelvorApp &app, std::size_t row);

// The KEY=VALUE lines of a pasted .env text ("export " allowed, "#" comments skipped, one pair
// of matching quotes taken off a value); empty unless at least two lines give a row.
std::vector<std::pair<std::string, std::string>> parse_env_paste_rows(std::string_view text);
// A paste into a key or value cell of the edited list: the rows go in as rows (the first into
// the focused row when that is empty); false when the text is not such rows and goes into the
// cell. In an environment of a linked collection they stay on this machine (".local.yml"), as
// pasted values are often secrets. Saves.
bool paste_env_rows(SelvorApp &app, std::string_view text);

} // namespace selvor::sidebar
