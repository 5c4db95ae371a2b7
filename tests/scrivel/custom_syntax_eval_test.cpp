/*
 * Runs scripts on an Engine whose syntax table the tests fill by hand, and checks what a parsed
 * custom expression does at evaluation. An entry pairs a step callback, which steers the parser,
 * with an eval callback, which computes the value from the parsed inputs. The entry is looked up
 * again when the expression is reached, so the table matters at run time as well as at compile
 * time.
 */
#include "scrivel/api/engine.h"
#include "scrivel/parser/custom_syntax.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrivel {
namespace {

// "twice EXPR": the input evaluated two times and added, so that its side effects show twice.
CustomSyntaxEntry twice() {
  CustomSyntaxEntry e;
  e.step = [](const std::vector<std::string> &segments, std::string_view,
              std::shared_ptr<const Dynamic> &) {
    CustomSyntaxStep step;
    // The keyword itself is segment 0, so a size of 1 means that nothing has been read after it.
    if (segments.size() == 1)
      step.next = "$expr$";
    else
      step.done = true;
    return step;
  };
  e.eval = [](CustomEvalContext &ctx, const Dynamic *, Dynamic &out, EvalErrorPtr &error) {
    Dynamic a, b;
    // Each eval_input call runs the input afresh, and the short circuit skips the second run once
    // the first has failed and filled error.
    if (ctx.input_count() != 1 || !ctx.eval_input(0, a, error) || !ctx.eval_input(0, b, error))
      return false;
    out = Dynamic::from_int(a.as_int() + b.as_int());
    return true;
  };
  return e;
}

TEST(CustomSyntaxEvaluation, RunsTheRegisteredSyntaxOnItsInputs) {
  Engine engine;
  engine.custom_syntax.syntaxes["twice"] = twice();
  // The first run makes n 1 and yields 10, the second makes it 2 and yields 20, hence 30.
  EXPECT_EQ(script_test::run("let n = 0; let r = twice { n += 1; n * 10 }; [r, n]", engine),
            "[30, 2]");
  EXPECT_EQ(script_test::run("twice 21", engine), "42");
  EXPECT_EQ(script_test::run("twice { throw 5 }", engine),
            "error: Runtime error: 5 (line 1, position 9)");
}

TEST(CustomSyntaxEvaluation, AnUnregisteredKeywordIsRefusedWhenReached) {
  Engine engine;
  engine.custom_syntax.syntaxes["twice"] = twice();
  auto skipped = engine.compile("if false { twice 1 } 7");
  auto reached = engine.compile("twice 1");
  ASSERT_TRUE(skipped && reached);
  // Both programs must be compiled before this, since the parser needs the entry to accept the
  // keyword.
  engine.custom_syntax.syntaxes.clear();
  Scope scope;
  auto r = engine.eval_program(**skipped, scope);
  ASSERT_TRUE(r);
  EXPECT_EQ(debug_text(*r), "7");
  auto e = engine.eval_program(**reached, scope);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error()->kind, ErrorKind::ErrorCustomSyntax);
  EXPECT_EQ(fmt_eval_error(*e.error()).rfind("Invalid custom syntax prefix: twice", 0), 0u);
}

TEST(CustomSyntaxEvaluation, ItsValueIsMeasuredAgainstTheLimits) {
  Engine engine;
  engine.limits.string_size_limit = 4;
  CustomSyntaxEntry big = twice();
  // Only eval is replaced; the step kept from twice still asks for one expression. The result has
  // 8 characters against a limit of 4.
  big.eval = [](CustomEvalContext &, const Dynamic *, Dynamic &out, EvalErrorPtr &) {
    out = Dynamic::from_text("too long");
    return true;
  };
  engine.custom_syntax.syntaxes["big"] = big;
  EXPECT_EQ(script_test::run("big 1", engine),
            "error: Length of string too large (line 1, position 1)");
}

} // namespace
} // namespace scrivel
