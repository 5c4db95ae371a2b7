#pragma once

#include "domain/import/import_result.h"
#include "domain/import/imported_auth.h"
#include "domain/import/script_measure.h"
#include "domain/json/value.h"
#include "domain/records/request.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// A Postman "auth" object (2.0 parameters as an object, 2.1 as rows) in the neutral form.
ImportedAuth postman_auth_config(const JsonValue &auth);

struct PostmanUrl {
  std::string url;
  std::vector<KeyValue> params;
  std::vector<KeyValue> path_params;
  bool operator==(const PostmanUrl &) const = default;
};

// A "url" member, text or object; none is the empty URL.
PostmanUrl postman_url(const JsonValue *value);
std::string strip_url_fragment(std::string_view text);
// A "host" or "path" member: a text, or the parts of an array joined with `separator`.
std::string postman_url_part(const JsonValue *value, std::string_view separator);
std::optional<KeyValue> postman_key_value_row(const JsonValue &value);
// "Key: value"; none without a colon or with an empty key.
std::optional<KeyValue> key_value_from_line(std::string_view text);
// Rows of an array, or of a text of lines.
std::vector<KeyValue> postman_key_value_rows(const JsonValue *value);
RawFormat postman_raw_format(const JsonValue &body, const std::vector<KeyValue> &headers);
std::vector<MultipartParam> postman_form_data_rows(const JsonValue *rows);
GraphQlBody postman_graphql_body(const JsonValue *value);

// The request of one item over what it inherits; none when the block is neither an object
// nor a URL text.
std::optional<RequestState> convert_postman_request(const JsonValue &block,
                                                    const AuthState &inherited_auth,
                                                    const RequestSettings &inherited_settings);

// Keys and values of the rows with a key, disabled ones included.
std::vector<HeaderPair> postman_header_pairs(const JsonValue *value);

// Steps over a "response" array; elements that are not objects count for the numbering only.
class PostmanExamples {
public:
  explicit PostmanExamples(const JsonValue *responses);
  std::optional<ResponseExample> next();

private:
  const std::vector<JsonValue> *items_ = nullptr;
  std::size_t at_ = 0;
};

// An item's settings from its "protocolProfileBehavior" over the inherited ones.
RequestSettings apply_protocol_profile_behavior(const JsonValue &item,
                                                const RequestSettings &inherited);

// Variable rows of a collection's "variable" or an environment's "values".
std::vector<EnvVar> postman_variables(const JsonValue *rows);

// The scripts of an item's "event" list, kept in Postman syntax, and what translating them
// would need.
struct PostmanScripts {
  RequestRuntime runtime;
  ScriptMeasure measure;
};
PostmanScripts postman_scripts(const JsonValue &item, const ScriptMeasurer &measurer);

// What the pipeline calls an import: its first collection's, environment's or globals' name,
// else the source's label.
std::string import_result_title(const ImportResult &result);

} // namespace selvor::importing
