#include "script/run/native_syntax.h"

#include "script/run/engine_builder.h"
#include "scrivel/api/engine.h"
#include "scrivel/types/eval_error.h"

#include <array>
#include <mutex>

namespace selvor::script {

namespace {

struct Checked {
  std::string code;
  std::optional<NativeSyntaxError> error;
  bool used = false;
};

std::optional<NativeSyntaxError> check(std::string_view code) {
  // Parsing needs no host functions: a call is bound when it runs, not when it compiles.
  scrivel::Engine engine;
  engine.limits.call_depth_limit = script_call_depth;
  engine.limits.expr_depth_limit = script_expr_depth;
  engine.limits.function_expr_depth_limit = script_expr_depth;
  engine.optimizer_level = 0;
  auto program = engine.compile(code);
  if (program)
    return std::nullopt;
  const scrivel::EvalError &e = *program.error();
  NativeSyntaxError out;
  const scrivel::Position at = scrivel::error_position(e);
  if (!at.is_none())
    out.line = at.line > 0 ? std::size_t{at.line} - 1 : 0;
  // The place goes in the editor's own words ("Line 2: ..."), not the engine's "(line 2, ...)".
  scrivel::EvalError bare;
  bare.kind = e.kind;
  bare.text = e.text;
  bare.text2 = e.text2;
  out.message = scrivel::fmt_eval_error(bare);
  return out;
}

} // namespace

std::optional<NativeSyntaxError> native_syntax_error(std::string_view code) {
  static std::mutex mutex;
  // One per script editor a window shows at once, and one spare.
  static std::array<Checked, 4> kept;
  static std::size_t next = 0;
  std::lock_guard lock(mutex);
  for (const Checked &k : kept)
    if (k.used && k.code == code)
      return k.error;
  Checked &slot = kept[next++ % kept.size()];
  slot = {std::string(code), check(code), true};
  return slot.error;
}

} // namespace selvor::script
