// js_inspect's budget: assertion messages cut at 40 units, Node's assert messages not at all.
#include "script/js/js_display.h"

#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using scrivel::Dynamic;
using selvor::domain::script::js_inspect;

Dynamic numbers(int n) {
  scrivel::Array a;
  for (int i = 0; i < n; ++i)
    a.push_back(Dynamic::from_int(i));
  return Dynamic::from_array(std::move(a));
}

TEST(JsDisplay, TheBudgetCutsOnlyWhereItIsSet) {
  const double whole = std::numeric_limits<double>::infinity();
  EXPECT_EQ(js_inspect(numbers(30), 40), "[ +0, 1, 2, 3, 4, 5, 6, 7, 8, 9, …(20) ]");
  const std::string all = js_inspect(numbers(30), whole);
  EXPECT_TRUE(all.starts_with("[ +0, 1, 2,")) << all;
  EXPECT_TRUE(all.ends_with(", 28, 29 ]")) << all;
  const std::string long_text(60, 'x');
  EXPECT_EQ(js_inspect(Dynamic::from_text(long_text), whole), "'" + long_text + "'");
  EXPECT_EQ(js_inspect(Dynamic::from_text(long_text), 40).size(),
            1 + 37 + 3 + 1u); // "…" is 3 bytes
}

TEST(JsDisplay, ErrorsShowTheirNameAndMessageThenOtherMembers) {
  scrivel::ScriptMap error;
  error.set("__js_type", Dynamic::from_text("Error"));
  error.set("name", Dynamic::from_text("TypeError"));
  error.set("message", Dynamic::from_text("x"));
  EXPECT_EQ(js_inspect(Dynamic::from_map(error.clone()), 40), "TypeError: x");
  error.set("code", Dynamic::from_int(5));
  error.set("stack", Dynamic::from_text("at somewhere"));
  EXPECT_EQ(js_inspect(Dynamic::from_map(error.clone()), 40), "TypeError: x { code: 5 }");
}

} // namespace
