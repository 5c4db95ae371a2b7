#pragma once

#include "domain/import/bruno_script/lowering_context.h"

#include <optional>
#include <string>

namespace selvor::bruno_script {

// An expect chain used as a statement; nothing when the chain has no translation (a
// diagnostic is recorded).
std::optional<std::string> render_chai_statement(LoweringContext &ctx, NodeId id);

// An expect chain as a statement or arrow body: its translation, or a throw that fails the
// test with the chain's text.
std::string lower_assertion_statement(LoweringContext &ctx, NodeId id);

} // namespace selvor::bruno_script
