// The deepest scripts the limits allow (96 calls, 64 expression levels) run to their end on a
// send's worker thread, under the sanitizers too; one level more is the limit's error.
#include "script/run_script.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using selvor::ScriptKind;

// A send runs its scripts on a worker thread with the default stack.
ScriptRun run_on_worker(const std::string &code) {
  ScriptRun run;
  std::thread worker([&] { run = run_script(code, ScriptKind::before_request); });
  worker.join();
  return run;
}

// `levels` parenthesised sums around a recursive call, in a function that recurses `calls`
// times.
std::string recursion(int levels, int calls) {
  std::string inner = "down(n - 1)";
  for (int i = 0; i < levels; ++i)
    inner = fmt::format("({} + 1)", inner);
  return "fn down(n) { if n == 0 { 0 } else { " + inner + " } }\nlog(down(" +
         std::to_string(calls) + "));";
}

bool too_complex(const ScriptRun &run) {
  return first_error(run).find("Expression exceeds maximum complexity") != std::string::npos;
}

TEST(DeepScripts, TheDeepestRecursionWithTheDeepestExpressionsRunsOnAWorker) {
  int levels = 1;
  while (!too_complex(run_script(recursion(levels + 1, 1))))
    ++levels;
  ASSERT_GT(levels, 20);
  int calls = 1;
  while (first_error(run_script(recursion(1, calls + 1))).empty())
    ++calls;
  ASSERT_GT(calls, 90);

  const ScriptRun deepest = run_on_worker(recursion(levels, calls));
  ASSERT_EQ(first_error(deepest), "");
  ASSERT_EQ(deepest.result.console_lines.size(), 1u);
  EXPECT_EQ(deepest.result.console_lines[0], std::to_string(levels * calls));

  EXPECT_TRUE(too_complex(run_on_worker(recursion(levels + 1, calls))));
  EXPECT_NE(first_error(run_on_worker(recursion(levels, calls + 1))).find("Stack overflow"),
            std::string::npos);
}

TEST(DeepScripts, CallbacksAndMethodsAtTheCallLimitRunOnAWorker) {
  const std::string shapes[] = {
      // Each level goes through a native function that calls back into the script.
      "fn down(n) { if n == 0 { 0 } else { [n].map(|x| down(x - 1))[0] + 1 } }\nlog(down(K));",
      // Each level goes through a closure held in a map, called as a method.
      "let m = #{};\nm.f = |n| if n == 0 { 0 } else { this.f(n - 1) + 1 };\nlog(m.f(K));",
  };
  for (const std::string &shape : shapes) {
    auto code = [&](int k) {
      std::string c = shape;
      c.replace(c.find('K'), 1, std::to_string(k));
      return c;
    };
    int k = 1;
    while (first_error(run_script(code(k + 1))).empty())
      ++k;
    ASSERT_GT(k, 20) << shape;
    const ScriptRun run = run_on_worker(code(k));
    EXPECT_EQ(first_error(run), "") << shape;
    ASSERT_EQ(run.result.console_lines.size(), 1u) << shape;
    EXPECT_EQ(run.result.console_lines[0], std::to_string(k)) << shape;
    EXPECT_NE(first_error(run_on_worker(code(k + 1))).find("Stack overflow"), std::string::npos)
        << shape;
  }
}

} // namespace
