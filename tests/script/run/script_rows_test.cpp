// Header and form rows made from script values, and header callbacks walked row by row.
#include "script/run/script_rows.h"

#include "scrivel/api/engine.h"
#include "scrivel/module/script_module.h"
#include "scrivel/types/display.h"
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor::script;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;

// The bars stay even around empty fields, so a row with only a key reads "[K|||on]" and a missing
// value can't be mistaken for a missing description.
std::string row_text(const selvor::KeyValue &r) {
  return "[" + r.key + "|" + r.value + "|" + r.description + (r.enabled ? "|on]" : "|off]");
}

// kv_rows(list): the rows as "[key|value|description|on]" texts joined; walk(obj, fn): the
// pairs as [row, result] arrays, or the callback's failure.
void register_probes(scrivel::Engine &engine) {
  // The table is static, so it is built on the first call and then registered again with each new
  // engine that run() makes.
  static const std::vector<scrivel::NativeFnDesc> table = {
      {"kv_rows",
       [](const CallContext &, CallArgs a) -> NativeResult {
         std::string out;
         // The parameter is declared as any type, so a value that is no array also reaches this
         // call. It yields no rows and the text stays empty.
         for (const auto &r : script_key_value_rows(*a[0]))
           out += row_text(r);
         return Dynamic::from_text(out);
       },
       scrivel::fn_flags::global_ns | scrivel::fn_flags::volatile_,
       1,
       {T::any}},
      {"walk",
       [](const CallContext &ctx, CallArgs a) -> NativeResult {
         // The types declared for this entry, a map and then a function pointer, are what as_map
         // and as_fn_ptr rely on here.
         auto pairs = header_rows_filter(ctx, a[0]->as_map(), a[1]->as_fn_ptr());
         // The callback's failure is returned as walk's own, which lets a script catch it with
         // try. Pairs made before the failure are not handed over.
         if (!pairs)
           return std::unexpected(std::move(pairs.error()));
         scrivel::Array out;
         for (auto &[row, result] : *pairs) {
           scrivel::Array pair;
           pair.push_back(std::move(row));
           pair.push_back(std::move(result));
           out.push_back(Dynamic::from_array(std::move(pair)));
         }
         return Dynamic::from_array(std::move(out));
       },
       scrivel::fn_flags::global_ns | scrivel::fn_flags::volatile_,
       2,
       {T::map, T::fn_ptr}},
  };
  engine.global_module().register_natives(table);
}

// Each call builds its own engine, so no variable passes from one case to the next. The result is
// given as debug text, in which a text value has quotes around it. A failure reads "error: " and
// the innermost message.
std::string run(const std::string &code) {
  scrivel::Engine engine;
  register_probes(engine);
  auto r = engine.eval(code);
  if (!r)
    return "error: " + scrivel::innermost_eval_error(*r.error()).text;
  return scrivel::debug_text(*r);
}

TEST(ScriptKeyValueRows, MapsAndTextsBecomeEnabledRows) {
  struct Row {
    const char *name;
    const char *list;
    const char *rows;
  };
  // The list column is script source and the rows column is the bare joined text. In " X-Id: a:b "
  // only the first colon splits, so the key is "X-Id" and the value "a:b" keeps its own colon.
  const std::vector<Row> rows = {
      {"a header map", R"([#{name: "Accept", value: "*/*"}])", "[Accept|*/*||on]"},
      {"disabled true gives nothing", R"([#{name: "Accept", value: "*/*", disabled: true}])", ""},
      {"only the boolean true disables", R"([#{name: "A", value: "1", disabled: "yes"}])",
       "[A|1||on]"},
      {"key wins over name", R"([#{key: "K", name: "N", value: "v"}])", "[K|v||on]"},
      {"a map without key or name gives nothing", R"([#{value: "v"}])", ""},
      {"a map without value has an empty value", R"([#{key: "K"}])", "[K|||on]"},
      {"non-text members read as their text", R"([#{key: 5, value: true}])", "[5|true||on]"},
      {"a text splits at its first colon, trimmed", "[\" X-Id: a:b \"]", "[X-Id|a:b||on]"},
      {"Unicode white space is trimmed too", "[\"\u00A0K\u2003:\u3000v\u00A0\"]", "[K|v||on]"},
      {"a text without a colon gives nothing", R"(["X-Id"])", ""},
      {"a lone colon gives an empty row", R"([":"])", "[|||on]"},
      {"a number's text has no colon", "[42]", ""},
      {"order is kept", R"(["a: 1", #{key: "b", value: 2}, "c:3"])", "[a|1||on][b|2||on][c|3||on]"},
      {"a value that is no array gives nothing", R"(#{key: "K", value: "v"})", ""},
  };
  // The quotes are added here because run() returns the debug form of a text, so a case without
  // rows is expected as two quotes with nothing between them.
  for (const auto &row : rows)
    EXPECT_EQ(run(std::string("kv_rows(") + row.list + ")"), std::string("\"") + row.rows + "\"")
        << row.name;
}

TEST(HeaderRowCallbacks, EveryRowIsCalledWithACopyAndItsPosition) {
  struct Row {
    const char *name;
    const char *code;
    const char *out;
  };
  // Here the out column is the complete debug text. When headerRows is an array, headers is not
  // walked, so C is absent from the first case. The text "no" is not an array, so the second case
  // falls back to headers. Values keep their types there: 1 stays a number and "2" a text.
  const std::vector<Row> rows = {
      {"headerRows come first, each row with its position",
       R"(walk(#{headerRows: [#{key: "A"}, #{key: "B"}], headers: #{C: "3"}}, |r, i| i))",
       R"([[#{"key": "A"}, 0], [#{"key": "B"}, 1]])"},
      {"a headers map gives key and value rows",
       R"(walk(#{headerRows: "no", headers: #{A: 1, B: "2"}}, |r| r.value))",
       R"([[#{"key": "A", "value": 1}, 1], [#{"key": "B", "value": "2"}, "2"]])"},
      {"no header rows, no calls", R"(let n = 0; walk(#{}, |r| { n += 1; n }); n)", "0"},
      {"a callback that changes its copy leaves the row as it was",
       R"(walk(#{headerRows: [#{key: "A"}]}, |r| { r.key = "changed"; r.key }))",
       R"([[#{"key": "A"}, "changed"]])"},
      {"a callback declaring no parameters still runs",
       R"(walk(#{headerRows: [#{key: "A"}]}, || 7))", R"([[#{"key": "A"}, 7]])"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(run(row.code), row.out) << row.name;
}

// The callback records its position before it may throw. Rows 0 and 1 are therefore seen, row 1
// throws "no B", and C is never reached. The catch receives the thrown text itself, with nothing
// added around it.
TEST(HeaderRowCallbacks, TheFirstFailingCallEndsTheWalkWithItsFailure) {
  EXPECT_EQ(run(R"(let seen = []; let caught = "none";
                   try {
                     walk(#{headerRows: [#{key: "A"}, #{key: "B"}, #{key: "C"}]},
                          |row, i| { seen.push(i); if i == 1 { throw "no " + row.key; } i });
                   } catch (e) { caught = e; }
                   [caught, seen])"),
            R"(["no B", [0, 1]])");
}

} // namespace
