#pragma once

#include "scrivel/api/engine.h"

#include <memory>
#include <string_view>

namespace selvor::domain::script {

// Compiles a translated JavaScript text. A name the script reads but nothing defines is bound
// in the scope to a value whose use raises "ReferenceError: 'NAME' is not defined", so the
// error happens where JavaScript raises it (inside a test, say), not before the script starts.
std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_js_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                bool postman_style);

} // namespace selvor::domain::script
