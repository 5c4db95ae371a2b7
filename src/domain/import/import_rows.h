#pragma once

#include "domain/json/value.h"
#include "domain/records/body.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::importing {

// Rewrites another client's template syntax in a text (Insomnia's, or Yaak's with its
// secure() values decrypted by the workspace key the user gave).
using TemplateConversion = std::function<std::string(std::string_view)>;

// A member as text: strings as they are, booleans and numbers printed, null and missing empty,
// an object or array as its JSON text.
std::string json_value_text(const JsonValue &row, std::string_view name);
// true/false, a number (non-zero is true) or a text such as "yes" or "off" (json_value_bool).
std::optional<bool> json_bool_member(const JsonValue &row, std::string_view name);

// One row of another client's export as a record; none for a row that gives nothing.
std::optional<MultipartParam> insomnia_multipart_param(const JsonValue &row,
                                                       const TemplateConversion &convert);
std::optional<EnvVar> bruno_var_row(const JsonValue &row);
std::optional<PostResponseVar> bruno_post_response_var(const JsonValue &row);
std::optional<RuntimeAssertion> bruno_assertion_row(const JsonValue &row);
std::optional<EnvVar> postman_var_row(const JsonValue &row);
std::optional<EnvVar> yaak_env_var(const JsonValue &row, const TemplateConversion &convert);
std::optional<MultipartParam> yaak_multipart_param(const JsonValue &row,
                                                   const TemplateConversion &convert);

} // namespace selvor::importing
