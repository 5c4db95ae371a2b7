#pragma once

#include "domain/records/runtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::script {

struct ScriptDiagnostic {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string message;
  bool operator==(const ScriptDiagnostic &) const = default;
};

// A method call of the script as written (offset in the script, method, callee text).
struct ScriptCallText {
  std::uint32_t offset = 0;
  std::string method;
  std::string callee;
};

// A script ready for the engine: its Scrivel text and what preparing it found.
struct PreparedScript {
  std::string text;
  std::vector<ScriptDiagnostic> diagnostics;
  // False while scripts of this syntax cannot be prepared, or when this one did not parse.
  bool runnable = true;
  // What a run of a script that is not runnable fails with; the first diagnostic when empty.
  std::string failure;
  // (zero-based line of `text`, byte offset in the script) where the lines of each statement of
  // the script begin, in line order: an engine error in `text` is told at the script's position.
  std::vector<std::pair<std::size_t, std::uint32_t>> line_origins;
  // The script's method calls as written, to name the callee of a failed one.
  std::vector<ScriptCallText> call_texts;
};

// Turns a script of another client's syntax into Scrivel: the JavaScript translation
// (`prepare_javascript_script`) unless another is set; an empty one leaves such scripts not
// runnable.
using ScriptPreparer =
    std::function<PreparedScript(ScriptSyntax syntax, ScriptKind kind, std::string_view text)>;

// The process-wide cache of prepared scripts, keyed by syntax, kind and exact text; it is
// emptied when an insertion finds it holding 128 entries.
std::shared_ptr<const PreparedScript> compiled_script_cache(ScriptSyntax syntax, ScriptKind kind,
                                                            std::string_view text);
// What the script editor shows under a script of another syntax; empty for Scrivel scripts
// and blank texts.
std::vector<ScriptDiagnostic> script_diagnostics(const RuntimeScript &script);
std::size_t compiled_script_cache_size();

} // namespace selvor::script
