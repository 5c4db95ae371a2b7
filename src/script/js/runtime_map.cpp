/*
 * Merges the native functions for JavaScript scripts into one fixed registration order. A table of
 * steps names single functions by signature and whole families by registrar. The merge renders
 * each incoming row's signature, collects the rows the table names, then walks the table to emit
 * them and expands a family when its registrar's step comes up. Collecting must finish before
 * emitting starts, because a named row may sit in any of the input groups. No state is kept
 * between calls.
 */
#include "script/js/runtime_map.h"

#include "script/js/js_null.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace selvor::script {

namespace {

// An entry must match registration_signature character for character, with the same kind words and
// a comma and space between parameters. A row whose signature differs counts as unnamed and is
// emitted with its own table instead of here. Emission follows the position in this array, while
// the step number serves the Postman gate, so overloads may share a number, as the seven
// sugar_once_call rows do. A registrar entry has no parentheses, since it is compared with
// RuntimeFamily::registrar.
constexpr RuntimeMapStep map_steps[] = {
    {1, "js_null()"},
    {2, "js_strict_eq(any, any)"},
    {3, "js_loose_eq(any, any)"},
    {4, "js_add(any, any)"},
    {5, "js_truthy(any)"},
    {6, "js_nullish(any)"},
    {7, "js_str(any)"},
    {8, "js_to_number(any)"},
    {9, "js_type_of(any)"},
    {10, "==(null, null)"},
    {11, "!=(null, null)"},
    {12, "to_string(null)"},
    {13, "to_debug(null)"},
    {14, "toFixed(float, any)"},
    {15, "toFixed(float)"},
    {16, "toFixed(int, any)"},
    {17, "toFixed(int)"},
    {18, "js_caught(any)"},
    {19, "isEven(int)"},
    {20, "isOdd(int)"},
    {21, "hex(int)"},
    {22, "ordinalize(int)"},
    {23, "format(int)"},
    {24, "format(float)"},
    {25, "format(int, string)"},
    {26, "daysAfter(int, any)"},
    {27, "daysBefore(int, any)"},
    {28, "has(string, string)"},
    {29, "shift(string, int)"},
    {30, "camelize(string)"},
    {31, "camelize(string, bool)"},
    {32, "spacify(string)"},
    {33, "underscore(string)"},
    {34, "none(array, any)"},
    {35, "any(array, any)"},
    {36, "average(array)"},
    {37, "once(fn)"},
    {38, "sugar_once_call()"},
    {38, "sugar_once_call(any)"},
    {38, "sugar_once_call(any, any)"},
    {38, "sugar_once_call(any, any, any)"},
    {38, "sugar_once_call(any, any, any, any)"},
    {38, "sugar_once_call(any, any, any, any, any)"},
    {38, "sugar_once_call(any, any, any, any, any, any)"},
    {39, "register_cookie_api", true},
    {40, "bruno_query(any, any)"},
    {41, "bruno_query(any, any, any)"},
    {42, "vault_get(any)"},
    {43, "vault_set(any, any)"},
    {44, "vault_unset(any)"},
    {45, "register_js_object_model", true},
    {46, "then(any, fn)"},
    {47, "header_rows(map)"},
    {48, "header_has(map, string)"},
    {49, "header_one(map, string)"},
    {50, "header_index_of(map, any)"},
    {51, "header_to_string(map)"},
    {52, "header_find(map, fn)"},
    {53, "header_filter(map, fn)"},
    {54, "header_each(map, fn)"},
    {55, "header_map(map, fn)"},
    {56, "header_reduce(map, fn, any)"},
    {57, "header(map, string)"},
    {58, "response_header(map, string)"},
    {59, "url_encode(string)"},
    {60, "url_decode(string)"},
    {61, "form_decode(string)"},
    {62, "form_encode(map)"},
    {63, "url_parts(string)"},
    {64, "url_parts_with_base(string, string)"},
    {65, "url_param(string, string)"},
    {66, "pkce_challenge(string)"},
    {67, "parse_json(string)"},
    {68, "to_json(any)"},
    {69, "to_json(map)"},
    {70, "to_json(array)"},
    {71, "to_json(any, any, any)"},
    {72, "json_path(any, string)"},
    {73, "json_schema_valid(any, any)"},
    {74, "ajv_validate(any, any, bool)"},
    {75, "ajv_errors()"},
    {76, "ajv_errors_text()"},
    {77, "tv4_validate(any, any)"},
    {78, "tv4_error()"},
    {79, "tv4_validate_result(any, any, bool)"},
    {80, "matches(string, string)"},
    {81, "regex_find(string, string)"},
    {82, "regex_replace(string, string, string)"},
    {83, "truthy(any)"},
    {84, "js_eq(any, any)"},
    {85, "js_delete(any, any)"},
    {86, "js_instanceof(any, any)"},
    {87, "object_values(map)"},
    {88, "object_entries(map)"},
    {89, "chai_has_property(any, any, bool)"},
    {90, "chai_property_value(any, any, bool)"},
    {91, "chai_property_equals(any, any, any, bool, bool)"},
    {92, "chai_equal(any, any, bool)"},
    {93, "chai_include(any, any, bool, bool)"},
    {94, "chai_members(any, array, bool, bool, bool)"},
    {95, "chai_keys(any, any, bool, bool)"},
    {96, "chai_throws(fn, any, any)"},
    {97, "chai_delta(any, any, string, any)"},
    {98, "chai_regex_test(any, map)"},
    {99, "get$message(string)"},
    {100, "get$name(string)"},
    {101, "register_chai_runtime", true},
    {102, "register_bruno_objects", true},
    {103, "object_assign(map, array)"},
    {104, "type_of(any)"},
    {105, "typeof(any)"},
    {106, "js_typeof(any)"},
    {107, "js_type_is(any, string)"},
    {108, "random_string(int)"},
    {109, "random_int(int, int)"},
    {110, "uuid()"},
    {111, "axios_spec(any, string, any, any)"},
    {112, "nanoid_id(any)"},
    {113, "dynamic(string)"},
    {114, "assert(bool)"},
    {115, "assert(bool, string)"},
    {116, "assert_eq(any, any)"},
    {117, "md5(string)"},
    {118, "sha1(string)"},
    {119, "sha256(string)"},
    {120, "sha512(string)"},
    {121, "hmac_sha1(string, string)"},
    {122, "hmac_sha256(string, string)"},
    {123, "hmac_sha512(string, string)"},
    {124, "base64_encode(string)"},
    {125, "base64_decode(string)"},
    {126, "hex_encode(string)"},
    {127, "hex_decode(string)"},
    {128, "register_crypto_js", true},
    {129, "register_moment_date_api", true},
    {130, "register_lodash_api", true},
    {131, "url_legacy_parse(string, bool)"},
    {132, "url_legacy_format(any)"},
    {133, "url_legacy_resolve(string, string)"},
    {134, "qs_parse(string, any, any)"},
    {135, "qs_stringify(any, any, any)"},
    {136, "qs_escape(any)"},
    {137, "qs_unescape(string)"},
    {138, "node_assert_strict_equal(any, any, any)"},
    {139, "assert_that(bool, any, string)"},
    {140, "xml_to_json(string)"},
    {141, "xml_to_json(string, map)"},
    {142, "xml2js_parse(any, any, fn)"},
    {143, "csv_parse(string)"},
    {144, "csv_parse(string, map)"},
    {145, "lodash_call(string, array)"},
    {146, "register_js_builtins", true},
};

// These words are the vocabulary of the signatures in map_steps, so changing one here unhooks the
// entries that use it.
std::string kind_word(scrivel::TypeId id) {
  namespace T = scrivel::type_ids;
  switch (id) {
  case T::any:
    return "any";
  case T::integer:
    return "int";
  case T::floating:
    return "float";
  case T::string:
    return "string";
  case T::boolean:
    return "bool";
  case T::array:
    return "array";
  case T::map:
    return "map";
  case T::fn_ptr:
    return "fn";
  case JsNull::type_id:
    return "null";
  // 24 characters hold the 16 hexadecimal digits of a 64-bit id and the terminator. The map's
  // entries use only the words above, so a function taking such a type is always unnamed.
  default: {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(id));
    return hex;
  }
  }
}

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const RuntimeMapStep> js_runtime_map() { return map_steps; }

// The old sandbox's sugar (isEven, format with braces, daysAfter, camelize, any, ...) is for
// Postman scripts only: in other engines those names stay free, so a native script's
// format(time, "{yyyy}") is moment's and isEven is an unknown function.
bool postman_only_step(int step) { return step >= 19 && step <= 38; }

// A row named toFixed with a floating and an any parameter gives "toFixed(float, any)", and one
// without parameters gives "uuid()". The return type plays no part, so rows that differ only there
// share a signature.
std::string registration_signature(const scrivel::NativeFnDesc &d) {
  std::string out = std::string(d.name) + "(";
  for (std::size_t i = 0; i < d.param_count; ++i)
    out += (i ? ", " : "") + kind_word(d.params[i]);
  return out + ")";
}

// Works in two passes: the first gathers the named rows, the second emits. If `before` holds
// foo(int) and toFixed(float), foo(int) leads the result and toFixed(float) waits for step 15.
// Rows are copied into the result, and the input tables must stay alive during the call because
// `found` points into them.
std::vector<scrivel::NativeFnDesc> registrations_in_map_order(
    std::span<const FunctionTable> before, std::span<const RuntimeFamily> families,
    std::span<const FunctionTable> extras, std::span<const FunctionTable> after, bool postman) {
  // Each named row is found wherever its table is and kept for its step; the gated ones
  // are left out of every table.
  std::map<std::string, int, std::less<>> named;
  // Registrar names stay out of this index, because they select families and are never compared
  // with a function's signature.
  for (const RuntimeMapStep &s : map_steps)
    if (!s.registrar)
      named.emplace(s.entry, s.step);
  // A row found twice is kept twice, so that the check against doubles still sees it.
  std::map<std::string, std::vector<const scrivel::NativeFnDesc *>, std::less<>> found;
  // The visiting order matters only for rows that share a signature: they are kept, and later
  // emitted, in the order before, families, extras, after.
  auto each_table = [&](auto &&fn) {
    for (FunctionTable t : before)
      fn(t);
    for (const RuntimeFamily &f : families)
      for (FunctionTable t : f.tables)
        fn(t);
    for (FunctionTable t : extras)
      fn(t);
    for (FunctionTable t : after)
      fn(t);
  };
  // Stores addresses of the rows themselves, which works because a copied span still views the
  // same elements.
  each_table([&](FunctionTable t) {
    for (const auto &d : t)
      if (std::string sig = registration_signature(d); named.contains(sig))
        found[sig].push_back(&d);
  });
  std::vector<scrivel::NativeFnDesc> out;
  // Leaves out every row the map names, whether or not its step emits it. That keeps a named row
  // from appearing a second time through its own table, and keeps a Postman-only row from slipping
  // back in when `postman` is false.
  auto add_unnamed = [&](FunctionTable t) {
    for (const auto &d : t)
      if (!named.contains(registration_signature(d)))
        out.push_back(d);
  };
  for (FunctionTable t : before)
    add_unnamed(t);
  // Walks the array from top to bottom, so the result's order between `before` and the extras is
  // the array's order.
  for (const RuntimeMapStep &s : map_steps) {
    if (!s.registrar) {
      // A step with no matching row in the tables adds nothing. The gate covers steps 19 to 38
      // inclusive, so without `postman` js_caught(any) at 18 is still emitted while isEven(int) at
      // 19 is not. Inserting or renumbering steps around that range means moving the bounds in
      // postman_only_step too.
      const auto it = found.find(s.entry);
      if (it != found.end() && (postman || !postman_only_step(s.step)))
        for (const scrivel::NativeFnDesc *d : it->second)
          out.push_back(*d);
      // Registrar steps never reach the Postman gate, so a family's unnamed rows are emitted
      // whatever `postman` says.
      continue;
    }
    // Families that share a registrar are all added here, in the order given, and a registrar
    // without a family adds nothing. Rows of the family that have a step of their own are skipped
    // by add_unnamed.
    for (const RuntimeFamily &f : families)
      if (f.registrar == s.entry)
        for (FunctionTable t : f.tables)
          add_unnamed(t);
  }
  // A family under a registrar the map does not name still registers, after the map.
  for (const RuntimeFamily &f : families)
    if (std::none_of(std::begin(map_steps), std::end(map_steps), [&](const RuntimeMapStep &s) {
          // Only registrar entries count, so a family whose registrar is spelled like a function's
          // entry is still added here.
          return s.registrar && s.entry == f.registrar;
        }))
      for (FunctionTable t : f.tables)
        add_unnamed(t);
  // Extras follow all the families, and only their unnamed rows are left to add, since the named
  // ones were placed by step above.
  for (FunctionTable t : extras)
    add_unnamed(t);
  for (FunctionTable t : after)
    add_unnamed(t);
  return out;
}

} // namespace selvor::script
