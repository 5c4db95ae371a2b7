#pragma once

#include "scrivel/types/eval_error.h"

#include <expected>
#include <filesystem>
#include <memory>

namespace scrivel {

class Engine;
struct Program;

// Compiles a script file; its source name is the path. A first line beginning "#!" is skipped
// (its line feed stays, so line numbers are unchanged). A file that cannot be opened or read,
// or is not UTF-8 text, gives ErrorSystem; a compile raises no other ErrorSystem.
std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
compile_script_file(Engine &engine, const std::filesystem::path &path);

} // namespace scrivel
