// The JavaScript runtime's registration map (tests/fixtures/script/runtime_map.txt): every row
// is registered in the engines with exactly those parameter kinds, and no signature is
// registered twice, so no body wins by the order of the tables.
#include "domain/script/engine_builder.h"
#include "domain/script/js_null.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using selvor::domain::script::EngineKind;
namespace T = scrivel::type_ids;

// Turns a type id into the word the map file uses, so registrations and rows can be compared as
// plain text. These spellings must match the file exactly.
std::string kind_word(scrivel::TypeId id) {
  static const std::map<scrivel::TypeId, std::string> words = {
      {T::any, "any"},
      {T::integer, "int"},
      {T::floating, "float"},
      {T::string, "string"},
      {T::boolean, "bool"},
      {T::array, "array"},
      {T::map, "map"},
      {T::fn_ptr, "fn"},
      {selvor::domain::script::JsNull::type_id, "null"}};
  const auto it = words.find(id);
  if (it != words.end())
    return it->second;
  // An id without a word comes out in hex. Such a signature still counts in the duplicate check
  // and shows up readably in a failure.
  std::ostringstream hex;
  hex << std::hex << id;
  return hex.str();
}

// Builds the text form that both tests use as a key: a function named format taking an integer and
// a string gives "format(int, string)". The comma and space between kinds are part of the match
// with the map rows.
std::string signature(const scrivel::NativeFnDesc &d) {
  std::string out = std::string(d.name) + "(";
  for (std::size_t i = 0; i < d.param_count; ++i)
    out += (i ? ", " : "") + kind_word(d.params[i]);
  return out + ")";
}

// The rows of the map that name a registration, in order.
std::vector<std::string> map_rows() {
  // A file that cannot be opened yields no rows and no error here; the row count check in the test
  // below catches that.
  std::ifstream in(std::string(SELVOR_FIXTURES_DIR) + "/script/runtime_map.txt");
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    // Drops the first word and its space. With no space on the line, find gives npos, npos + 1
    // wraps to 0, and the whole line is kept.
    const std::string row = line.substr(line.find(' ') + 1);
    // Rows whose remaining text starts with "call " name no registration, so they would never
    // match a signature.
    if (!row.starts_with("call "))
      rows.push_back(row);
  }
  return rows;
}

// Not registered with these kinds yet (the Postman-only helpers, the vault, the header, URL and
// hash groups under the map's names): take a row off once it is.
const std::set<std::string, std::less<>> not_built_yet = {
    "isEven(int)",
    "isOdd(int)",
    "hex(int)",
    "ordinalize(int)",
    "format(float)",
    "format(int, string)",
    "daysAfter(int, any)",
    "daysBefore(int, any)",
    "has(string, string)",
    "shift(string, int)",
    "camelize(string)",
    "camelize(string, bool)",
    "spacify(string)",
    "underscore(string)",
    "none(array, any)",
    "any(array, any)",
    "average(array)",
    "once(fn)",
    "sugar_once_call()",
    "sugar_once_call(any)",
    "sugar_once_call(any, any)",
    "sugar_once_call(any, any, any)",
    "sugar_once_call(any, any, any, any)",
    "sugar_once_call(any, any, any, any, any)",
    "sugar_once_call(any, any, any, any, any, any)",
    "vault_get(any)",
    "vault_set(any, any)",
    "vault_unset(any)",
    "json_path(any, string)",
    "matches(string, string)",
    "regex_find(string, string)",
    "regex_replace(string, string, string)",
    "chai_has_property(any, any, bool)",
    "chai_property_value(any, any, bool)",
    "chai_property_equals(any, any, any, bool, bool)",
    "chai_equal(any, any, bool)",
    "chai_include(any, any, bool, bool)",
    "chai_members(any, array, bool, bool, bool)",
    "chai_keys(any, any, bool, bool)",
    "chai_throws(fn, any, any)",
    "chai_delta(any, any, string, any)",
    "chai_regex_test(any, map)",
    "type_of(any)",
    "typeof(any)",
    "dynamic(string)",
    "url_legacy_parse(string, bool)",
    "assert_that(bool, any, string)"};

TEST(RuntimeMap, EveryRowIsRegisteredWithItsKinds) {
  const std::vector<std::string> rows = map_rows();
  // Without this floor an unreadable or truncated map would leave the loops below with little to
  // check, and the test would pass.
  ASSERT_GT(rows.size(), 100u);
  // The union of both engine kinds: a row passes when either engine registers it, so this does not
  // prove that both do.
  std::set<std::string, std::less<>> registered;
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response})
    for (const auto &d : selvor::domain::script::host_registrations(kind, true))
      registered.insert(signature(d));
  // Collected first and reported one by one, so a single run lists every unmatched row.
  std::vector<std::string> missing;
  for (const std::string &row : rows)
    if (!not_built_yet.contains(row) && !registered.contains(row))
      missing.push_back(row);
  for (const std::string &row : missing)
    ADD_FAILURE() << row << " is in the map but not registered";
}

TEST(RuntimeMap, NoSignatureIsRegisteredTwice) {
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response}) {
    // Counted afresh for each kind, because the same signature may properly appear once in both
    // engines. Only a repeat within one engine is a clash.
    std::map<std::string, int> seen;
    for (const auto &d : selvor::domain::script::host_registrations(kind, true))
      ++seen[signature(d)];
    std::vector<std::string> twice;
    for (const auto &[sig, n] : seen)
      if (n > 1)
        twice.push_back(sig);
    // Comparing with an empty list makes a failure print the repeated signatures, followed by the
    // number of the engine kind.
    EXPECT_EQ(twice, std::vector<std::string>{}) << static_cast<int>(kind);
  }
}

} // namespace
