#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::bruno_script {

enum class LoweringMode : std::uint8_t { bruno = 0, postman = 2 };

// One finding of a lowering.
struct ScriptDiagnostic {
  // Zero-based line of the construct; absent for parse errors and for a start inside a
  // multi-byte character.
  std::optional<std::size_t> line;
  std::string message;
  // Byte offset of the construct in the source, for reporting line and column.
  std::optional<std::size_t> offset;

  bool operator==(const ScriptDiagnostic &) const = default;
};

// A method call as the script wrote it: a call of what is no function is named by its callee
// ("jsonData.id.startsWith"), which the engine's error (the method's name) does not carry.
struct CallText {
  std::uint32_t offset = 0; // of the call in the source
  std::string method;
  std::string callee;
  bool operator==(const CallText &) const = default;
};

struct LoweredScript {
  std::string text;
  std::vector<ScriptDiagnostic> diagnostics;
  bool parsed = false;
  // (first output line, source offset) of each statement written at the top level of the
  // output, in output order: a failure in the output is reported at the script's position.
  std::vector<std::pair<std::size_t, std::uint32_t>> line_origins;
  // Postman scripts only, in source order.
  std::vector<CallText> call_texts;
};

struct ImportedScriptTranslation {
  std::string text;
  std::size_t translated_count = 1;
  std::size_t attention_count = 0;
  std::vector<ScriptDiagnostic> diagnostics;
};

// Turns a Postman or Bruno script into Scrivel. Never fails: what has no translation becomes a
// "TODO (script)" marker and a diagnostic.
LoweredScript lower_javascript(std::string_view text, LoweringMode mode);

// The importers' form: bruno mode, with the lines that need attention counted.
ImportedScriptTranslation lower_javascript_for_import(std::string_view text);

} // namespace selvor::bruno_script
