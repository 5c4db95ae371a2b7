/*
 * Maps variable rows, capture rules and the RequestVars that holds both to and from JSON. The
 * tables of field names drive read_record and write_record, while EnvVar is written member by
 * member so that two of its members can be left out.
 */
#include "domain/records/variables_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

// Same order as the members passed in read_into; write_value for EnvVar repeats these names on its
// own, so a renamed field must change in both places.
constexpr JsonField env_var_fields[] = {{"key", true}, {"value", true}, {"enabled", true},
                                        {"secret"},    {"local"},       {"kind"}};
constexpr JsonStruct env_var_struct{"EnvVar", env_var_fields};

constexpr JsonField post_fields[] = {{"name", true}, {"expression", true}, {"target"}, {"enabled"}};
constexpr JsonStruct post_struct{"PostResponseVar", post_fields};

constexpr JsonField vars_fields[] = {{"pre_request"}, {"post_response"}};
constexpr JsonStruct vars_struct{"RequestVars", vars_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, EnvVar &v) {
  return read_record(r, env_var_struct, v.key, v.value, v.enabled, v.secret, v.local, v.kind);
}

JsonResult<void> read_into(JsonReader &r, PostResponseVar &v) {
  return read_record(r, post_struct, v.name, v.expression, v.target, v.enabled);
}

JsonResult<void> read_into(JsonReader &r, RequestVars &v) {
  return read_record(r, vars_struct, v.pre_request, v.post_response);
}

void write_value(JsonWriter &w, const EnvVar &v) {
  w.begin_object();
  write_member(w, "key", v.key);
  write_member(w, "value", v.value);
  write_member(w, "enabled", v.enabled);
  write_member(w, "secret", v.secret);
  // A row with neither extra thus ends after "secret", which is written even when false.
  if (v.local)
    write_member(w, "local", true);
  if (v.kind)
    write_member(w, "kind", *v.kind);
  w.end_object();
}

void write_value(JsonWriter &w, const PostResponseVar &v) {
  write_record(w, post_struct, v.name, v.expression, v.target, v.enabled);
}

void write_value(JsonWriter &w, const RequestVars &v) {
  write_record(w, vars_struct, v.pre_request, v.post_response);
}

} // namespace selvor
