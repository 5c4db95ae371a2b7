#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// JSON Schema validation over script values, with the messages of ajv 8 and tv4 1.3.
namespace selvor::script::schema {

struct SchemaError {
  std::vector<std::string> instance_path;
  // ajv's schema path and tv4's (they part where a reference is followed).
  std::vector<std::string> schema_path;
  std::vector<std::string> tv4_schema_path;
  std::string message;
  std::string tv4_message;
  // Keyword values; tv4Index and tv4Path are the tv4 views' own.
  scrivel::Dynamic params;
  std::string keyword;
  std::int64_t tv4_code = 0;
  bool additional_property = false;
  // Which library reports it: ajv goes on past a wrong type and shows why each branch of a
  // failed anyOf failed; tv4 knows no const, boolean schemas or numeric exclusive limits.
  bool in_ajv = true;
  bool in_tv4 = true;
  // For each segment of instance_path: a key of the data the schema names nowhere (an
  // additional or pattern property), which ajv 6 writes as ['key'] whatever it holds.
  std::vector<bool> data_keys;
  // A missing required property whose `properties` schema has rules: ajv 6 reports it from
  // its properties pass, which names it bare where the required keyword writes its code path.
  bool in_properties_pass = false;
};

struct Validation {
  std::vector<SchemaError> errors;
  // ajv's refusal of a reference that leads nowhere ("can't resolve reference R from id #");
  // tv4 takes such a reference as met.
  std::optional<std::string> unresolved;
};

// Every error of the instance against the schema. Local references ("#", "#/definitions/x",
// "#/$defs/x", any JSON pointer into the root) are followed; nothing is fetched.
// With `formats`, the format keyword is checked too (the jsonSchema assertions do; ajv and tv4
// as scripts call them do not).
// Schemas registered by URI: a reference to one ("urn:a", "urn:a#/definitions/b") reads it.
using SchemaRegistry = std::map<std::string, scrivel::Dynamic, std::less<>>;

Validation validate(const scrivel::Dynamic &instance, const scrivel::Dynamic &schema,
                    bool formats = false, const SchemaRegistry *schemas = nullptr);

// ajv's checks before it compiles a schema: the first problem of its shape ("schema/properties/a
// is invalid: must be object,boolean"), and with `strict` any keyword it does not know.
std::optional<std::string> schema_check(const scrivel::Dynamic &schema, bool strict,
                                        const std::string &path = "");
// The warnings ajv 8's strict mode logs as it compiles the schema (its strictTypes checks), in
// its order and words.
std::vector<std::string> ajv_strict_type_warnings(const scrivel::Dynamic &schema);
// The value with its scalars turned into the types the schema names, as ajv's coerceTypes.
scrivel::Dynamic schema_coerce_types(const scrivel::Dynamic &value, const scrivel::Dynamic &schema);

std::string json_pointer_of(const std::vector<std::string> &segments);
// ajv 6's wording of an error ("should" for "must"), as newman's sandbox words schema errors.
std::string ajv6_message(const SchemaError &e);
// ajv 6's dataPath of an error (".a['b'][0]").
std::string ajv6_data_path(const SchemaError &e);
// ajv 6's keywords that give a schema rules (annotations and unknown keywords do not).
bool ajv6_has_rules(const scrivel::Dynamic &schema);
// Each run of one object's missing required properties put in ajv 6's order.
void ajv6_required_order(std::vector<SchemaError> &errors, const scrivel::Dynamic &root);
// An error as ajv 6 gives it to a script (its errors list); `all_errors` as ajv's option.
scrivel::Dynamic error_to_ajv6(const SchemaError &e, bool all_errors);
scrivel::Dynamic error_to_ajv(const SchemaError &e);
scrivel::Dynamic error_to_tv4(const SchemaError &e);

// json_schema_valid, ajv_validate, ajv_errors, ajv_errors_text, tv4_validate, tv4_error,
// tv4_validate_result. The last errors belong to the script run that made them.
std::span<const scrivel::NativeFnDesc> schema_functions();

} // namespace selvor::script::schema
