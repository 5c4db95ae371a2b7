#pragma once

#include "input/field_id.h"

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// The text a request field edits in the active tab's request (or beside it: the number fields'
// own texts, the bulk text, the generated code's edit); none when the tab or row is gone. Asked
// for to change it: a blank script takes the default script syntax here.
std::string *request_field_text(SelvorApp &app, FieldId field);
// The same text read without taking the request for writing.
std::optional<std::string> read_request_field_text(const SelvorApp &app, FieldId field);

} // namespace selvor::shell
