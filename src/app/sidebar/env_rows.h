#pragma once

#include "input/field_id.h"

#include <cstddef>
#include <string>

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

// An empty enabled row at the end; its key field gets the focus. Saves.
void add_env_variable_row(SelvorApp &app);
// Drops the row; the focus leaves the fields of it and of the rows after it. Saves.
void remove_env_variable_row(SelvorApp &app, std::size_t row);
void toggle_env_variable_enabled(SelvorApp &app, std::size_t row);
void toggle_env_variable_secret(SelvorApp &app, std::size_t row);
// Only for an environment of a linked collection.
void toggle_env_variable_local(SelvorApp &app, std::size_t row);

} // namespace selvor::sidebar
