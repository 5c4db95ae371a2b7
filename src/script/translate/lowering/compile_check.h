#pragma once

#include "script/translate/lowering/lowered_script.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::bruno_script {

// The expression depth a translation compiles and runs with, at the global level and inside
// functions. The reader bounds the script's own nesting (`js::kMaxTreeDepth`); the translation
// spends several engine levels on one of the script's (a call, its closure, the closure's
// block), so the engine's own limit, meant for a person's nesting, would refuse ordinary
// scripts: nine nested callbacks, a nine-way conditional.
inline constexpr std::uint64_t kTranslationExprDepth = 4096;

// How the message of a translation the engine cannot compile begins.
inline constexpr std::string_view kTranslationFails = "the translation does not compile: ";

// Compiles a translation with the engine's parse options; a failure is reported at the
// position of the script statement whose output failed.
std::optional<ScriptDiagnostic> compile_check(std::string_view source,
                                              const LoweredScript &lowered);

// "LINE:COLUMN" of a byte offset, both counted from 1, the column in characters.
std::string source_position(std::string_view source, std::size_t offset);

} // namespace selvor::bruno_script
