/*
 * Lowers a class by reporting its whole node as an unsupported expression; the name goes unused.
 */
#include "domain/import/bruno_script/emitters.h"

namespace selvor::bruno_script {

std::string lower_class(LoweringContext &ctx, NodeId id, const std::string &name) {
  (void)name;
  return unsupported_expression(ctx, span_of(ctx.node(id)));
}

} // namespace selvor::bruno_script
