#include "features/sidebar/scripts_panel.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "features/request/request_views.h"
#include "features/sidebar/picker_parts.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "input/field_view.h"
#include "script/script_host.h"
#include "shell/app_handle.h"
#include "shell/dropdown.h"

#include <fmt/format.h>

#include <array>

namespace selvor::ui {

namespace {

using sidebar::ScriptScopeRef;

constexpr std::array<ScriptKind, 3> kinds = {ScriptKind::before_request, ScriptKind::after_response,
                                             ScriptKind::tests};
constexpr std::size_t shown_diagnostics = 8;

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

// The script's syntax: its own while it has text, else the setting.
ScriptSyntax shown_syntax(const SelvorApp &app, ScriptKind kind) {
  const auto &scope = app.sidebar.scripts_scope;
  if (!scope)
    return app.settings.script_syntax;
  for (const auto &c : app.collections()) {
    if (c.id != scope->collection_id)
      continue;
    const RequestRuntime *r = &c.runtime;
    if (scope->folder_id) {
      const FolderNode *f = find_folder(c.items, *scope->folder_id);
      if (!f)
        break;
      r = &f->runtime;
    }
    for (const RuntimeScript &s : r->scripts)
      if (s.kind == kind && !trim_ascii(s.code).empty())
        return s.syntax;
  }
  return app.settings.script_syntax;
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
  static Last last;
  if (last.code == code && last.syntax == syntax)
    return last.found;
  last.code = code;
  last.syntax = syntax;
  last.found.clear();
  if (syntax != ScriptSyntax::scrivel && !trim_ascii(code).empty())
    last.found = bruno_script::lower_javascript(code, syntax == ScriptSyntax::postman
                                                          ? bruno_script::LoweringMode::postman
                                                          : bruno_script::LoweringMode::bruno)
                     .diagnostics;
  return last.found;
}

gui::Div segmented(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .p(2)
      .gap(2)
      .rounded(6)
      .border(1)
      .border_color(c.border.with_alpha(0.6f))
      .bg(c.element_background);
}

gui::Div tab(gui::ElementId id, bool selected, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  auto t = gui::div()
               .id(std::move(id))
               .flex_row()
               .grow()
               .shrink()
               .items_center()
               .justify_center()
               .gap(4)
               .h(24)
               .px(10)
               .rounded(4)
               .cursor_pointer()
               .text_size(11.5f)
               .whitespace_nowrap()
               .text_color(selected ? c.text_accent : c.text_muted);
  if (selected)
    t.bg(c.background.towards(c.text_accent, 0.1f));
  else
    t.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  return t;
}

gui::AnyElement scope_tabs(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  // The two tabs share the row's width equally.
  auto row = segmented(c).w_full();
  const char *labels[] = {"Collection", "Folder"};
  for (std::size_t i = 0; i < 2; ++i)
    row.child(
        tab(gui::ElementId("scripts-tab", i), app.sidebar.scripts_scope_is_folder == (i == 1), c)
            .basis(0)
            .on_mouse_down(gui::MouseButton::left,
                           on_left_press(weak,
                                         [i](SelvorApp &a, auto &, gui::Window &) {
                                           sidebar::set_scripts_scope_is_folder(a, i == 1);
                                         }))
            .child(gui::text(labels[i])));
  return row;
}

std::string picker_label(const SelvorApp &app) {
  const auto &scope = app.sidebar.scripts_scope;
  const bool folders = app.sidebar.scripts_scope_is_folder;
  if (!scope)
    return folders ? "Select folder" : "Select collection";
  for (const auto &c : app.collections()) {
    if (c.id != scope->collection_id)
      continue;
    if (!scope->folder_id)
      return c.name;
    const FolderNode *f = find_folder(c.items, *scope->folder_id);
    return f ? f->name : "Select folder";
  }
  return "Select collection";
}

gui::AnyElement option_row(const SelvorApp &app, const sidebar::ScopeOption &o,
                           const AppHandle &weak, const ShellColors &c) {
  const bool current = o.scope && o.scope == app.sidebar.scripts_scope;
  auto row = o.scope ? picker_row(c) : picker_row_frame(c).text_color(c.text_placeholder);
  row.id(o.element_id);
  row = picker_tree_row(
      std::move(row), o.depth,
      gui::div()
          .flex_row()
          .items_center()
          .gap(7)
          .grow()
          .min_w(0)
          .child(
              gui::svg(current ? "icons/folder_open.svg" : "icons/folder.svg").size(14).flex_none())
          .child(gui::div()
                     .grow()
                     .min_w(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_ellipsis()
                     .child(gui::text(o.label)))
          .child(gui::div()
                     .flex_none()
                     .font_family("JetBrains Mono")
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .child(gui::text(std::to_string(o.script_count)))),
      c);
  if (current)
    row.bg(c.element_hover);
  if (o.scope)
    row.on_mouse_down(gui::MouseButton::left,
                      on_left_press(weak, [scope = *o.scope](SelvorApp &a, auto &, gui::Window &) {
                        sidebar::set_scripts_panel_scope(a, scope);
                      }));
  else
    row.on_mouse_down(gui::MouseButton::left,
                      [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
  return row;
}

gui::AnyElement scope_picker(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  const bool open = app.shell.menus.scripts_scope_menu_open;
  auto button = picker_button("scripts-scope-picker", open, picker_label(app),
                              open ? c.text_accent : c.text, c, weak, sidebar::toggle_scope_picker);
  auto box = gui::div().relative().w_full().child(std::move(button));
  if (open) {
    auto card = picker_card("scripts-menu-card", c)
                    .top(38)
                    .left(0)
                    .w_full()
                    .gap(4)
                    .max_h(440)
                    .overflow_y_scroll()
                    .on_scroll_wheel([](const gui::ScrollWheelEvent &, gui::Window &w) {
                      w.stop_propagation();
                    });
    for (const auto &o : sidebar::scope_options(app))
      card.child(option_row(app, o, weak, c));
    box.child(gui::deferred(std::move(card)));
  }
  return gui::div()
      .flex_none()
      .px(12)
      .py(6)
      .bg(c.elevated_surface_background)
      .child(std::move(box));
}

gui::AnyElement kind_tabs(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  auto row = segmented(c).w_full();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const ScriptKind kind = kinds[i];
    const bool selected = app.sidebar.scripts_kind == kind;
    auto t = tab(gui::ElementId("scripts-kind", i), selected, c)
                 .on_mouse_down(gui::MouseButton::left,
                                [weak, kind](const gui::MouseDownEvent &, gui::Window &w) {
                                  with_app(weak, w, [&](SelvorApp &a, auto &) {
                                    sidebar::pick_script_kind(a, kind);
                                  });
                                })
                 .child(gui::text(std::string(sidebar::script_kind_label(kind))));
    if (app.sidebar.scripts_scope &&
        sidebar::scope_has_script(app, *app.sidebar.scripts_scope, kind))
      t.child(gui::div().size(5).rounded(999).bg(selected ? c.text_accent : c.text_placeholder));
    row.child(std::move(t));
  }
  return gui::div()
      .flex_none()
      .px(12)
      .pb(6)
      .bg(c.elevated_surface_background)
      .child(std::move(row));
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

gui::AnyElement editor_pane(SelvorApp &app, gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const ScriptKind kind = app.sidebar.scripts_kind;
  const std::string code = sidebar::scripts_panel_script_text(app, kind).value_or("");
  const ScriptSyntax syntax = shown_syntax(app, kind);
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(app, cx, FieldId::scope_script(phase_of(kind)), code, theme);
  const auto &found = diagnostics_of(code, syntax);
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Script;
  args.completions = caret_completions(app, cx.weak_self(), args.field, c);
  for (const auto &d : found)
    if (d.line)
      deco.diagnostic_lines.push_back(*d.line);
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

gui::AnyElement empty_state(const char *text, const ShellColors &c) {
  return gui::div()
      .p(16)
      .text_size(12.5f)
      .line_height(gui::LineHeight::px(18))
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

} // namespace

gui::AnyElement render_scripts_panel_content(SelvorApp &app, gui::Window &,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  auto divider = [&] { return gui::div().w_full().h(1).flex_none().bg(c.border_variant); };
  auto content = gui::div()
                     .flex_col()
                     .grow()
                     .min_h(0)
                     .child(gui::div()
                                .flex_none()
                                .px(12)
                                .py(6)
                                .bg(c.elevated_surface_background)
                                .child(scope_tabs(app, weak, c)))
                     .child(divider());
  const bool has_collections = !app.collections().empty();
  if (has_collections)
    content.child(scope_picker(app, weak, c));
  const auto &scope = app.sidebar.scripts_scope;
  if (!has_collections)
    return content.child(
        empty_state("Create a collection to add scripts that run for every request in it.", c));
  if (!scope)
    return content.child(empty_state(
        app.sidebar.scripts_scope_is_folder
            ? "This collection has no folders. Add one in the sidebar, or use the Collection tab "
              "for scripts that run for the whole collection."
            : "Pick a collection to add scripts that run for every request in it.",
        c));
  return content.child(kind_tabs(app, weak, c)).child(divider()).child(editor_pane(app, cx, c));
}

} // namespace selvor::ui
