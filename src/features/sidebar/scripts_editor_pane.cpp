// The shared scripts panel's editor: it embeds the request feature's script editor.
#include "features/sidebar/scripts_panel.h"

#include "domain/text/ascii.h"
#include "features/request/request_views.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "input/field_view.h"
#include "script/script_host.h"

#include <fmt/format.h>

#include <array>

namespace selvor::ui {

namespace {

// Limits the bullets, not the count above them: 12 findings show "12 line(s)" and 8 bullets, and
// the editor still marks the lines of all 12.
constexpr std::size_t shown_diagnostics = 8;

// The `tests` case leaves the switch for the last return, so the function has a result on every
// path without a `default` label.
const char *kind_description(ScriptKind kind) {
  switch (kind) {
  case ScriptKind::before_request:
    return "Runs before every request under this scope, collection first, then folders from the "
           "outermost in, then the request's own script.";
  case ScriptKind::after_response:
    return "Runs after every response under this scope, before Tests.";
  case ScriptKind::tests:
    break;
  }
  return "Checks that run after every response under this scope.";
}

// After-response scripts and tests share one example per syntax; only the before-request kind has
// its own, as it works on the request and not on a response.
const char *kind_example(ScriptKind kind, ScriptSyntax syntax) {
  const bool pre = kind == ScriptKind::before_request;
  switch (syntax) {
  case ScriptSyntax::postman:
    return pre ? "pm.request.headers.add({key: \"X-Trace\", value: pm.variables.get(\"trace\")});"
               : "pm.test(\"ok\", () => pm.response.to.have.status(200));";
  case ScriptSyntax::bruno:
    return pre ? "req.setHeader(\"X-Trace\", bru.getVar(\"trace\"));"
               : "test(\"ok\", () => expect(res.getStatus()).to.equal(200));";
  case ScriptSyntax::scrivel:
    break;
  }
  return pre ? "set_header(\"X-Trace\", get_var(\"trace\"));" : "assert_eq(res.status, 200);";
}

ScriptPhase phase_of(ScriptKind kind) {
  switch (kind) {
  case ScriptKind::before_request:
    return ScriptPhase::BeforeRequest;
  case ScriptKind::after_response:
    return ScriptPhase::AfterResponse;
  case ScriptKind::tests:
    break;
  }
  return ScriptPhase::Tests;
}

// The lines of a Postman or Bruno script that have no Scrivel form; a Scrivel script has none.
// Kept from frame to frame while the text stays the same.
const std::vector<bruno_script::ScriptDiagnostic> &diagnostics_of(const std::string &code,
                                                                  ScriptSyntax syntax) {
  struct Last {
    std::string code;
    ScriptSyntax syntax = ScriptSyntax::scrivel;
    std::vector<bruno_script::ScriptDiagnostic> found;
  };
  // One entry serves all calls. The reference handed out stays valid, but its contents change on
  // the next call with another text or syntax, so callers should use it within the frame.
  static Last last;
  // The syntax is compared as well as the text, because the same code is lowered in a different
  // mode for Postman than for Bruno. The first entry, empty text in Scrivel, rightly has no
  // findings.
  if (last.code == code && last.syntax == syntax)
    return last.found;
  last.code = code;
  last.syntax = syntax;
  last.found.clear();
  // Blank text is not lowered; the list cleared above is then the answer.
  if (syntax != ScriptSyntax::scrivel && !trim_ascii(code).empty())
    last.found = bruno_script::lower_javascript(code, syntax == ScriptSyntax::postman
                                                          ? bruno_script::LoweringMode::postman
                                                          : bruno_script::LoweringMode::bruno)
                     .diagnostics;
  return last.found;
}

gui::AnyElement warnings(const std::vector<bruno_script::ScriptDiagnostic> &found,
                         const ShellColors &c) {
  auto block = gui::div()
                   .id("scripts-panel-warnings")
                   .flex_col()
                   .gap(2)
                   .text_size(11.5f)
                   .text_color(c.warning)
                   .child(gui::text(
                       fmt::format("{} line(s) won't run as written in Scrivel:", found.size())));
  for (std::size_t i = 0; i < found.size() && i < shown_diagnostics; ++i) {
    const auto &d = found[i];
    block.child(gui::text(d.line ? fmt::format("\u2022 Line {}: {}", *d.line + 1, d.message)
                                 : fmt::format("\u2022 {}", d.message)));
  }
  return block;
}

} // namespace

// Gives each kind a field of its own. The pane below uses the same function for its editor
// arguments, so field and input have to be looked up by this id to agree.
FieldId scripts_editor_field(ScriptKind kind) { return FieldId::scope_script(phase_of(kind)); }

// Builds the pane from top to bottom: the description of the kind, the editor, then the warnings
// if there are any. The findings are fetched once and used twice, for the marked lines and for the
// warning list.
gui::AnyElement scripts_editor_pane_view(const ScriptsEditorInputs &in, const ShellColors &c,
                                         const shell::ViewUpdate &update) {
  const ScriptKind kind = in.kind;
  const ScriptSyntax syntax = in.syntax;
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(scripts_editor_field(kind), {in.input, in.focused, in.scope}, in.code,
                          theme, update);
  const auto &found = diagnostics_of(in.code, syntax);
  input::EditorDecorations deco;
  // Postman and Bruno scripts are both JavaScript, so they differ in lowering but not in
  // highlighting.
  deco.language = syntax == ScriptSyntax::scrivel ? input::HighlightLanguage::Script
                                                  : input::HighlightLanguage::JavaScript;
  // A borrowed pointer: `in.scope` keeps the ownership, and the decorations only refer to it.
  deco.scope = in.scope.get();
  args.completions = in.completions;
  // These are the 0-based lines as found, without the 1 added for the warning text. Findings
  // without a line cannot be marked and appear only in the list.
  for (const auto &d : found)
    if (d.line)
      deco.diagnostic_lines.push_back(*d.line);
  // The minimum height of 0 lets the pane become smaller than its content, which then scrolls. The
  // editor keeps at least 220 px, so a long warning list makes the pane scroll rather than
  // squeezing the text.
  auto pane = gui::div()
                  .id("scripts-editor-pane")
                  .flex_col()
                  .grow()
                  .min_h(0)
                  .p(12)
                  .gap(6)
                  .overflow_y_scroll()
                  .child(gui::div()
                             .text_size(11.5f)
                             .line_height(gui::LineHeight::px(16))
                             .text_color(c.text_placeholder)
                             .child(gui::text(kind_description(kind))))
                  .child(input::multiline_field(args, input::EditorMode::Script,
                                                kind_example(kind, syntax), deco)
                             .grow()
                             .min_w(0)
                             .min_h(220));
  if (!found.empty())
    pane.child(warnings(found, c));
  return pane;
}

} // namespace selvor::ui
