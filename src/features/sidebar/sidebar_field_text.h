#pragma once

#include "input/field_id.h"

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

// The text of an app-level field: its hosted input's, else the shell's model text.
std::string field_text(const SelvorApp &app, FieldKind kind);
// Sets the field's text in the shell's model and in its hosted input.
void set_field_text(SelvorApp &app, FieldKind kind, const std::string &text);

} // namespace selvor::sidebar
