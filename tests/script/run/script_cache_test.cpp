// The process-wide cache of prepared scripts.
#include "script/run/script_cache.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::domain::script;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

TEST(ScriptCache, EntriesAreSharedByKeyAndEmptiedWhenFull) {
  auto a = compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x')");
  auto b = compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x')");
  EXPECT_EQ(a, b);
  EXPECT_NE(
      a, compiled_script_cache(ScriptSyntax::postman, ScriptKind::before_request, "pm.test('x')"));
  EXPECT_NE(a, compiled_script_cache(ScriptSyntax::postman, ScriptKind::tests, "pm.test('x') "));
  // Scripts of other syntaxes are prepared by the JavaScript translation.
  EXPECT_TRUE(a->runnable);
  EXPECT_TRUE(a->diagnostics.empty());
  EXPECT_NE(a->text.find("pm_test"), std::string::npos) << a->text;
  const std::string prepared = a->text;
  for (int i = 0; compiled_script_cache_size() < 128; ++i)
    compiled_script_cache(ScriptSyntax::bruno, ScriptKind::tests, "x" + std::to_string(i));
  compiled_script_cache(ScriptSyntax::bruno, ScriptKind::tests, "one more");
  EXPECT_EQ(compiled_script_cache_size(), 1u);
  // Handles taken before the cache was emptied stay valid.
  EXPECT_EQ(a->text, prepared);
}

TEST(ScriptCache, DiagnosticsAreOnlyForOtherSyntaxes) {
  std::size_t before = compiled_script_cache_size();
  EXPECT_TRUE(script_diagnostics({ScriptKind::tests, "let x = ;", ScriptSyntax::scrivel}).empty());
  EXPECT_TRUE(script_diagnostics({ScriptKind::tests, "   ", ScriptSyntax::postman}).empty());
  EXPECT_EQ(compiled_script_cache_size(), before);
  EXPECT_EQ(script_diagnostics({ScriptKind::tests, "bru.x()", ScriptSyntax::bruno}).size(), 1u);
}

} // namespace
