#pragma once

#include "domain/records/auth.h"
#include "domain/records/runtime.h"
#include "input/field_id.h"

#include <optional>
#include <string>

namespace selvor {

struct SelvorApp;

namespace shell {

// The model text of a field, the truth its input mirrors, found where the kind's row says it
// lives: the app-level fields' own texts, the active request's texts, a panel's rows. None for a
// field the app keeps no text of (a row that is gone, a request field with no open tab, a kind
// whose editor keeps its own). Asked for to change it: a blank request script takes the default
// script syntax here.
std::string *field_text_mut(SelvorApp &app, FieldId field);
std::optional<std::string> field_model_text(const SelvorApp &app, FieldId field);
// Given by the request feature, which owns these kinds: the script kind a script editor edits
// (none for other fields), and the text of `auth` an Auth field edits (none for the parameter
// rows and other kinds).
std::optional<ScriptKind> script_kind_of(FieldKind kind);
std::string *auth_field_text(AuthState &auth, FieldKind kind);

} // namespace shell
} // namespace selvor
