// Stored variable texts read back as script values by their type.
#include "script/js/js_null.h"
#include "script/run/var_text.h"
#include "scrivel/types/display.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace selvor::script;
using scrivel::Dynamic;

// The value's kind and content: "int 5", "float 1e+20", "text '5'", "bool true", "null",
// "unit", or a map's entries as "{a: ...}".
std::string var_text_shape(const Dynamic &v) {
  // The JavaScript null is asked for before every other kind, so that none of the later branches
  // can claim it and print it under another label.
  if (is_js_null(v))
    return "null";
  if (v.is_unit())
    return "unit";
  if (v.is_string())
    return "text '" + v.as_string().str() + "'";
  if (v.is_float())
    return "float " + scrivel::float_debug_text(v.as_float());
  if (v.is(scrivel::Kind::map)) {
    // Each entry closes with a semicolon, the last one too, so {"a":null} read for JavaScript
    // prints as "{a: null;}" and the expected shapes must carry it.
    std::string out = "{";
    for (const auto &e : v.as_map().entries())
      out += e.key.str() + ": " + var_text_shape(e.value) + ";";
    return out + "}";
  }
  // Whatever is left and is no bool gets the label "int", so a new kind needs its own branch above
  // this line.
  return std::string(v.is_bool() ? "bool " : "int ") + scrivel::debug_text(v);
}

TEST(VarText, StoredTextsReadBackByTheirType) {
  struct Case {
    const char *text;
    VarType type;
    bool js;
    const char *shape;
  };
  // A text that does not fit its type comes back whole, spaces included: " one " stays " one ",
  // while " 42 " gives 42. The twenty-digit number is above the 64-bit limit of
  // 9223372036854775807 and so becomes a float.
  const Case cases[] = {
      {" 42 ", VarType::number, false, "int 42"},
      {"+7", VarType::number, false, "int 7"},
      {"+-5", VarType::number, false, "text '+-5'"},
      {"-+5", VarType::number, false, "text '-+5'"},
      {"12345678901234567890", VarType::number, false, "float 1.2345678901234567e19"},
      {" -Infinity ", VarType::number, false, "float -inf"},
      {"2.5e3", VarType::number, false, "float 2500.0"},
      {" one ", VarType::number, false, "text ' one '"},
      {" true ", VarType::boolean, false, "bool true"},
      {"True", VarType::boolean, false, "text 'True'"},
      {"{bad", VarType::json, false, "text '{bad'"},
      {R"({"a":null})", VarType::json, true, "{a: null;}"},
      {R"({"a":null})", VarType::json, false, "{a: unit;}"},
      {"5", VarType::text, false, "text '5'"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(var_text_shape(typed_text_to_value(c.text, c.type, c.js)), c.shape) << c.text;
}

} // namespace
