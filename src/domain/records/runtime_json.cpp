/*
 * Reads and writes the scripts, assertions and skip list of a RequestRuntime as JSON. The outer
 * record hands its lists on, and the overloads for RuntimeScript and RuntimeAssertion deal with
 * their elements. Key tables are matched to members by position, so a table and the calls that use
 * it must change together.
 */
#include "domain/records/runtime_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

constexpr JsonField script_fields[] = {{"kind", true}, {"code", true}, {"syntax"}};
constexpr JsonStruct script_struct{"RuntimeScript", script_fields};

// The JSON key `operator` fills the member `comparison`, since `operator` is a reserved word in
// C++. The pairing rests on position, not on equal names.
constexpr JsonField assertion_fields[] = {
    {"expression", true}, {"operator", true}, {"value"}, {"description"}, {"disabled"}};
constexpr JsonStruct assertion_struct{"RuntimeAssertion", assertion_fields};

constexpr JsonField runtime_fields[] = {{"scripts"}, {"assertions"}, {"skip_inherited"}};
constexpr JsonStruct runtime_struct{"RequestRuntime", runtime_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, RuntimeScript &s) {
  return read_record(r, script_struct, s.kind, s.code, s.syntax);
}

JsonResult<void> read_into(JsonReader &r, RuntimeAssertion &a) {
  return read_record(r, assertion_struct, a.expression, a.comparison, a.value, a.description,
                     a.disabled);
}

JsonResult<void> read_into(JsonReader &r, RequestRuntime &rt) {
  return read_record(r, runtime_struct, rt.scripts, rt.assertions, rt.skip_inherited);
}

void write_value(JsonWriter &w, const RuntimeScript &s) {
  w.begin_object();
  write_member(w, "kind", s.kind);
  write_member(w, "code", s.code);
  // Scrivel is also the member's initial value, so leaving the key out loses nothing.
  if (s.syntax != ScriptSyntax::scrivel)
    write_member(w, "syntax", s.syntax);
  w.end_object();
}

void write_value(JsonWriter &w, const RuntimeAssertion &a) {
  write_record(w, assertion_struct, a.expression, a.comparison, a.value, a.description, a.disabled);
}

void write_value(JsonWriter &w, const RequestRuntime &rt) {
  w.begin_object();
  // These two lists are written even when empty, unlike `skip_inherited`.
  write_member(w, "scripts", rt.scripts);
  write_member(w, "assertions", rt.assertions);
  if (!rt.skip_inherited.empty())
    write_member(w, "skip_inherited", rt.skip_inherited);
  w.end_object();
}

} // namespace selvor
