/*
 * Lowers expect chains to script text: lower_assertion_statement asks render_chai_statement for a
 * translation and, when there is none, builds a throw statement from the chain's source.
 */
#include "domain/import/bruno_script/chai.h"

#include "domain/import/bruno_script/emitters.h"

namespace selvor::bruno_script {

std::optional<std::string> render_chai_statement(LoweringContext &ctx, NodeId id) {
  const JsNode &n = ctx.node(id);
  add_diagnostic(ctx, span_of(n),
                 "unsupported chai assertion: " + source_snippet(ctx.source, span_of(n)));
  return std::nullopt;
}

std::string lower_assertion_statement(LoweringContext &ctx, NodeId id) {
  // Marked before rendering, so diagnostics the rendering adds fall after the mark.
  ctx.diagnostics_mark = ctx.diagnostics->size();
  if (auto text = render_chai_statement(ctx, id))
    return *text;
  std::string snippet = source_snippet(ctx.source, span_of(ctx.node(id)));
  // Double quotes become single ones in the message: expect("a") reads expect('a').
  for (char &c : snippet)
    if (c == '"')
      c = '\'';
  // Through the one quoting function, so that backslashes in the chain stay text.
  return "throw " + quote_script_string("TypeError: unsupported chai assertion: " + snippet);
}

} // namespace selvor::bruno_script
