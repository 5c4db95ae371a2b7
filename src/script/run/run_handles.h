#pragma once

#include "script/run/run_setup.h"
#include "script/run/run_state.h"
#include "scrivel/func/native_fn.h"

#include <memory>
#include <string>
#include <string_view>

namespace selvor::script {

class ScriptEventLoop;
struct PreparedScript;
class RequestSender;

// The state of one run that the native functions reach through their engine; the function
// tables themselves are built once per process.
struct RunHandles {
  std::shared_ptr<ScriptRunContext> context;
  std::shared_ptr<TestResultList> results;
  std::shared_ptr<ScriptEventLoop> loop;
  std::shared_ptr<const ScriptRunSetup> setup;
  std::shared_ptr<RequestSender> sender;
  // The text of the script running, for the words of a failed check.
  std::string code;
  // Its translation (another syntax's script), for the words of its errors.
  std::shared_ptr<const PreparedScript> prepared;

  bool js_reads() const noexcept { return setup->syntax != ScriptSyntax::scrivel; }
};

RunHandles &run_handles(const scrivel::CallContext &ctx);

// Argument helpers for the host's native functions.
std::string_view arg_text(scrivel::CallArgs a, std::size_t i) noexcept;
std::string_view trim_name(std::string_view s) noexcept;
scrivel::NativeResult unit_result();

} // namespace selvor::script
