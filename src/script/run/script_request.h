#pragma once

#include "base/error.h"
#include "domain/records/request.h"
#include "scrivel/types/script_map.h"

#include <expected>
#include <string>

namespace selvor::script {

// The request a script describes with url (a text or a map with raw), method, header or
// headers, form, json, body (Postman's body modes) and data; the error says what is wrong.
std::expected<RequestState, Error> request_from_script_spec(const scrivel::ScriptMap &spec);

} // namespace selvor::script
