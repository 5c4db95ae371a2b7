#pragma once

// Table-driven script tests: a script and what running it gives.

#include "scrivel/api/engine.h"
#include "scrivel/types/display.h"

#include <string>
#include <string_view>

namespace scrivel::script_test {

struct Case {
  const char *script;
  const char *expected; // debug text of the value, or "error: " and the message
};

// The debug text of the script's value, or "error: " and the error's message.
inline std::string run(std::string_view script, Engine &engine) {
  auto r = engine.eval(script);
  if (!r)
    return "error: " + fmt_eval_error(*r.error());
  return debug_text(*r);
}

inline std::string run(std::string_view script) {
  Engine engine;
  return run(script, engine);
}

} // namespace scrivel::script_test
