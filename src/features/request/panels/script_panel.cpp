/*
 * Draws a request's script pane: a strip of sub tabs and, under it, the content of the selected
 * one. script_panel is the entry point; it asks has_content which tabs carry a dot, then hands
 * over to assert_body, script_editor or the shared scripts tab. Everything is built anew from
 * ScriptPanelInputs on each call, and nothing here is kept between calls. Tab presses change the
 * app through the ViewUpdate, which is also passed on to the editor and the rows.
 */
#include "features/request/panels/script_panel.h"

#include "components/sub_tab.h"
#include "domain/text/blank.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/script_warnings.h"
#include "features/request/rows/assertion_row.h"
#include "features/sidebar/sidebar.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "script/script_host.h"
#include "shell/field_text.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace selvor::ui {
namespace {

// The order is a contract: a label's position is the number that has_content and script_panel
// switch on and that a press hands to show_script_tab. Moving a label means changing them all.
constexpr std::array<const char *, 5> sub_tab_labels = {"Assert", "Pre", "Post", "Tests", "Shared"};

// Skips scripts whose code is blank and returns null when no other is left. The pointer leads into
// the request's own vector, so it holds only while that vector is unchanged.
const RuntimeScript *first_script(const RequestState &r, ScriptKind kind) {
  for (const RuntimeScript &s : r.runtime.scripts)
    if (s.kind == kind && !is_blank(s.code))
      return &s;
  return nullptr;
}

// Decides a tab's dot. A Tests script of only spaces gives none, while a single assertion row
// gives Assert one even if its expression is still empty. The request pointer must be set, as it
// is dereferenced before the switch.
bool has_content(const ScriptPanelInputs &in, std::size_t tab) {
  const RequestState &r = *in.request;
  switch (tab) {
  case 0:
    return !r.runtime.assertions.empty();
  case 1:
    return first_script(r, ScriptKind::before_request) != nullptr;
  case 2:
    return first_script(r, ScriptKind::after_response) != nullptr;
  case 3:
    return first_script(r, ScriptKind::tests) != nullptr;
  case 4:
    return !in.shared.scopes.empty();
  default:
    return false;
  }
}

gui::AnyElement sub_tab(const shell::ViewUpdate &update, std::size_t i, bool selected, bool dot,
                        const ShellColors &c) {
  return components::sub_tab(gui::ElementId("script-tab", i), sub_tab_labels[i], selected, dot, c)
      // The press goes on to the elements below, as the Vars tabs' does.
      .on_mouse_down(gui::MouseButton::left,
                     [update, i](const gui::MouseDownEvent &, gui::Window &w) {
                       // The listener runs after the drawing call has returned, hence the copies
                       // of the update and the index in its capture.
                       update([i](SelvorApp &a, auto &) { panels::show_script_tab(a, i); });
                       w.refresh();
                     });
}

// The hint stands above the editor, and one of the other three fills the empty field, chosen by
// syntax. The pointers refer to string literals, so nothing owns or frees them.
struct EditorTexts {
  const char *hint;
  const char *scrivel;
  const char *postman;
  const char *bruno;
};

EditorTexts editor_texts(FieldKind kind) {
  switch (kind) {
  case FieldKind::ScriptPreRequest:
    return {"Runs before the send. set_header / set_var / set_url rewrite the request; "
            "http(#{url: \u2026}) fetches a token first.",
            "let token = http(#{method: \"POST\", url: \"\u2026/token\", form: #{grant_type: "
            "\"client_credentials\"}});\nset_header(\"Authorization\", \"Bearer \" + "
            "token.body.access_token);",
            "pm.request.headers.add({key: \"X-Trace\", value: pm.variables.get(\"trace\")});",
            "req.setHeader(\"X-Trace\", bru.getVar(\"trace\"));"};
  case FieldKind::ScriptAfterResponse:
    return {"Runs after the response, before Tests. Same surface as Tests \u2014 kept apart so "
            "an imported collection's two blocks stay two blocks.",
            "set_var(\"session\", header(res, \"x-session-id\"));",
            "pm.test(\"ok\", () => pm.response.to.have.status(200));",
            "test(\"ok\", () => expect(res.getStatus()).to.equal(200));"};
  // Serves ScriptTests, the remaining kind that script_panel passes.
  default:
    return {"Runs after the response. Use assert / assert_eq / test against res.status and "
            "res.body\u2026",
            "assert_eq(res.status, 200);\ntest(\"ok\", res.body.ok == true);",
            "pm.test(\"ok\", () => pm.response.to.have.status(200));",
            "test(\"ok\", () => expect(res.getStatus()).to.equal(200));"};
  }
}

gui::AnyElement script_editor(const ScriptPanelInputs &in, const shell::ViewUpdate &update,
                              FieldKind kind, const ShellColors &c) {
  const RequestState &r = *in.request;
  const RuntimeScript *script = first_script(r, *shell::script_kind_of(kind));
  // A written script keeps its own syntax; the panel's setting counts only while the kind has no
  // code. With the setting on bruno, an existing postman script still gets the postman treatment.
  const ScriptSyntax syntax = script ? script->syntax : in.syntax;
  const EditorTexts texts = editor_texts(kind);
  const char *placeholder = syntax == ScriptSyntax::postman ? texts.postman
                            : syntax == ScriptSyntax::bruno ? texts.bruno
                                                            : texts.scrivel;
  std::string code;
  // Unlike first_script, this takes the kind's first entry even when it is blank, so the field
  // shows the same entry that the count below leaves out.
  for (const RuntimeScript &s : r.runtime.scripts)
    if (s.kind == *shell::script_kind_of(kind)) {
      code = s.code;
      break;
    }
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(field(kind), in.editor, code, theme, update);
  input::EditorDecorations deco;
  // Postman and Bruno scripts are both JavaScript, so they share one highlighter.
  deco.language = syntax == ScriptSyntax::scrivel ? input::HighlightLanguage::Script
                                                  : input::HighlightLanguage::JavaScript;
  deco.scope = in.editor.scope.get();
  deco.diagnostic_lines = in.diagnostic_lines;
  auto column = gui::div().id("script-editor").flex_col().grow().min_h(0).gap(6);
  // The hint names functions of the native script language, which would mislead above a JavaScript
  // editor.
  if (syntax == ScriptSyntax::scrivel)
    column.child(
        gui::div().text_size(11.5f).text_color(c.text_placeholder).child(gui::text(texts.hint)));
  args.completions = in.completions;
  column.child(input::multiline_field(args, input::EditorMode::Script, placeholder, deco)
                   .grow()
                   .min_w(0)
                   // At least three lines, but never taller than the pane it sits in: a box
                   // running under the response would hide the line being typed.
                   .min_h(96));
  // The editor edits the kind's first script; the others still run, so say so.
  std::size_t more = 0, seen = 0;
  // The order of the tests matters: seen must advance for each script of the kind, before
  // blankness is looked at. With codes A, blank and B, A is passed over as the one shown, the
  // blank is not counted and B makes more 1, so the note reads "it runs". Testing for blank first
  // would let a blank first entry go unseen, and the next script would be left out in its place.
  for (const RuntimeScript &s : r.runtime.scripts)
    if (s.kind == *shell::script_kind_of(kind) && seen++ > 0 && !is_blank(s.code))
      ++more;
  if (more > 0)
    column.child(gui::div()
                     .id("script-more-note")
                     .text_size(11.5f)
                     .text_color(c.text_placeholder)
                     .child(gui::text(
                         fmt::format("This request has {} more {} script{}, not shown here; "
                                     "{} after this one.",
                                     more, sidebar::script_kind_label(*shell::script_kind_of(kind)),
                                     more == 1 ? "" : "s", more == 1 ? "it runs" : "they run"))));
  // What a send would stop on, said under the line tint so it needs no send to be seen.
  if (syntax == ScriptSyntax::scrivel && !is_blank(code))
    if (auto error = script::native_syntax_error(code))
      column.child(gui::div()
                       .id("script-syntax-errors")
                       .text_size(11.5f)
                       .text_color(c.error)
                       .child(gui::text(error->line ? fmt::format("\u2022 Line {}: {}",
                                                                  *error->line + 1, error->message)
                                                    : fmt::format("\u2022 {}", error->message))));
  const auto warnings = panels::script_warning_lines(r, *shell::script_kind_of(kind), in.syntax);
  // Returning here keeps an empty block out of the column, where it would still take up a gap.
  if (warnings.empty())
    return column;
  auto block = gui::div()
                   .id("script-syntax-warnings")
                   .flex_col()
                   .gap(2)
                   .text_size(11.5f)
                   .text_color(c.warning);
  for (const std::string &line : warnings)
    block.child(gui::div().child(gui::text(line)));
  return column.child(std::move(block));
}

gui::AnyElement assert_body(const ScriptPanelInputs &in, const shell::ViewUpdate &update,
                            const ShellColors &c) {
  const RequestState &r = *in.request;
  auto body = gui::div()
                  .id("assert-body")
                  .flex_col()
                  .gap(8)
                  .child(gui::div()
                             .text_size(11.5f)
                             .text_color(c.text_placeholder)
                             .child(gui::text("Declarative checks (eq, contains, isString, "
                                              "\u2026) against res.status and res.body. Empty "
                                              "expression rows are skipped.")));
  // With no rows the hint takes the table's place, so assistive technology is not offered an empty
  // table.
  if (r.runtime.assertions.empty())
    return body.child(render_panel_hint("No assertions yet.", c));
  auto rows = gui::div()
                  .accessible({.role = gui::AccessRole::table, .name = "Assertions"})
                  .flex_col()
                  .gap(8);
  // Each row is given its position in the vector, so rows have to be built from the vector as it
  // stands, without filtering or sorting.
  for (std::size_t i = 0; i < r.runtime.assertions.size(); ++i)
    rows.child(assertion_row(in.rows, update, i, r.runtime.assertions[i], c, &in.fields));
  return body.child(std::move(rows));
}

} // namespace

gui::AnyElement script_panel(const ScriptPanelInputs &in, const ShellColors &c,
                             const shell::ViewUpdate &update) {
  const std::size_t selected = in.selected;
  auto tabs = gui::div()
                  .id("script-tabs")
                  .flex_row()
                  .self_start()
                  .flex_none()
                  // Wider than a narrow main area: the strip scrolls sideways rather than
                  // squeezing its labels.
                  .max_w(gui::layout::Length::percent(100))
                  .overflow_x_scroll()
                  .p(2)
                  .gap(2)
                  .rounded(6)
                  .border(1)
                  .border_color(c.border.with_alpha(0.6f))
                  .bg(c.element_background);
  for (std::size_t i = 0; i < sub_tab_labels.size(); ++i)
    tabs.child(sub_tab(update, i, i == selected, has_content(in, i), c));
  // The zero minimum height lets the panel shrink to the room it has, so that tall content scrolls
  // inside it instead of pushing it larger.
  auto panel = gui::div()
                   .id("script-panel")
                   .flex_col()
                   .grow()
                   .min_h(0)
                   .overflow_y_scroll()
                   .pt(12)
                   .pr(20)
                   .pb(20)
                   .pl(20)
                   .gap(12)
                   .child(std::move(tabs));
  // Only the selected tab's content is built; the others have no elements in this frame.
  switch (selected) {
  case 0:
    return panel.child(assert_body(in, update, c));
  case 1:
    return panel.child(script_editor(in, update, FieldKind::ScriptPreRequest, c));
  case 2:
    return panel.child(script_editor(in, update, FieldKind::ScriptAfterResponse, c));
  case 3:
    return panel.child(script_editor(in, update, FieldKind::ScriptTests, c));
  // Takes 4, the Shared tab, and also any larger index, for which no tab in the strip would be
  // marked as selected.
  default:
    return panel.child(shared_scripts_tab(in.shared, c, update));
  }
}

} // namespace selvor::ui
