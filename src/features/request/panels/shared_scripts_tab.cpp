/*
 * Draws the scripts a request inherits from its collection and folders, grouped by scope, each
 * with a check box, an open button and a short preview. shared_scripts_tab walks the scopes, works
 * out from the skip keys whether a script is on, and hands it to script_entry. Nothing here keeps
 * state: a press goes through scope_press to the ViewUpdate, and what is ticked is read again from
 * `in.skips` on the next draw.
 */
#include "features/request/panels/shared_scripts_tab.h"

#include "components/check_box.h"
#include "components/icon_button.h"
#include "features/request/panels/shared_scripts.h"
#include "features/request/rows/script_preview.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/bar_tooltip.h"

#include <algorithm>
#include <utility>

namespace selvor::ui {

namespace {

// A left press that stops here and runs `change` on the app.
gui::Div::Listener<gui::MouseDownEvent> scope_press(const shell::ViewUpdate &update,
                                                    shell::AppChange change) {
  // The listener runs after the drawing call has returned, so it holds its own copies of `update`
  // and `change`; references to the parameters would dangle.
  return [update, change = std::move(change)](const gui::MouseDownEvent &, gui::Window &w) {
    // Stopped before the change runs, so that the elements around the control don't act on the
    // same press.
    w.stop_propagation();
    update(change);
  };
}

// The press handler copies `scope`, which is a reference into the inputs of this draw and may be
// gone when the press comes.
gui::AnyElement open_button(const shell::ViewUpdate &update, const sidebar::ScriptScopeRef &scope,
                            ScriptKind kind, std::size_t number, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  return components::icon_button(gui::ElementId("shared-script-open", number),
                                 "icons/arrow-up-right.svg", c.text_muted, hover, {20, 14, 4})
      .tooltip(bar_tooltip("", "Open in Scripts panel", std::nullopt, c))
      .on_mouse_down(gui::MouseButton::left,
                     scope_press(update, [scope, kind](SelvorApp &a, gui::Context<SelvorApp> &) {
                       sidebar::open_scripts_panel(a, scope, kind);
                     }));
}

// `on` is true when the request does not skip the script. When false, the label gains a note and
// the preview is dimmed, but the box keeps the same listener, since the change is a toggle that
// works both ways. `number` goes into the ids of the preview, the box and the open button, so it
// must differ between entries.
gui::AnyElement script_entry(const shell::ViewUpdate &update, const sidebar::ScriptScope &scope,
                             const RuntimeScript &script, std::size_t number, bool on,
                             const ShellColors &c) {
  // Kept apart from `label`, which may gain the off note and is moved into the text: the access
  // name needs the plain kind.
  const std::string label_of_kind(sidebar::script_kind_label(script.kind));
  std::string label = label_of_kind;
  if (!on)
    label += " · off for this request";
  auto preview = gui::div()
                     .id(gui::ElementId("shared-script-preview", number))
                     .flex_col()
                     .w_full()
                     .py(6)
                     .px(8)
                     .rounded(6)
                     .border(1)
                     .border_color(c.border.with_alpha(0.6f))
                     .bg(c.element_background)
                     .font_family("JetBrains Mono")
                     .text_size(11.5f)
                     .line_height(gui::LineHeight::px(16))
                     .text_color(on ? c.text : c.text_placeholder)
                     .opacity(on ? 1.f : 0.6f);
  for (std::string_view line : panels::script_preview_lines(script.code))
    preview.child(preview_line(line, c));
  return gui::div()
      .flex_col()
      .gap(4)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(6)
                 .child(components::check_box(gui::ElementId("shared-script-enabled", number), on,
                                              c, true, 12, true)
                            // The kind alone repeats in every scope: the scope tells them apart.
                            .access_name(label_of_kind + " · " + scope.label + " · " + scope.name)
                            .on_mouse_down(
                                gui::MouseButton::left,
                                scope_press(update,
                                            [folder = scope.ref.folder_id, kind = script.kind](
                                                SelvorApp &a, gui::Context<SelvorApp> &) {
                                              sidebar::toggle_shared_script_skip(a, folder, kind);
                                            })))
                 .child(gui::div()
                            .grow()
                            .min_w(0)
                            .text_size(12)
                            .whitespace_nowrap()
                            .text_ellipsis()
                            .overflow_hidden()
                            .text_color(on ? c.text : c.text_placeholder)
                            .child(gui::text(std::move(label))))
                 .child(open_button(update, scope.ref, script.kind, number, c)))
      .child(std::move(preview));
}

} // namespace

gui::AnyElement shared_scripts_tab(const SharedScriptsInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update) {
  const std::vector<sidebar::ScriptScope> &scopes = in.scopes;
  const std::vector<std::string> &skips = in.skips;
  auto root = gui::div()
                  .id("shared-scripts-tab")
                  .flex_col()
                  .gap(12)
                  .child(gui::div()
                             .text_size(11.5f)
                             .line_height(gui::LineHeight::px(16))
                             .text_color(c.text_placeholder)
                             .child(gui::text(
                                 "Scripts the collection and its folders run for every request. "
                                 "Untick one to leave it out for this request only.")));
  if (scopes.empty())
    return root.child(
        gui::div()
            .id("shared-scripts-empty")
            .text_size(12.5f)
            .text_color(c.text_placeholder)
            .child(gui::text("No collection or folder scripts apply to this request. Add some "
                             "from the { } button in the status bar.")));
  // Counts on across the scopes: with two scripts in the first scope, the first script of the
  // second gets 2. Starting again at 0 for each scope would repeat the element ids.
  std::size_t number = 0;
  for (std::size_t b = 0; b < scopes.size(); ++b) {
    const auto &scope = scopes[b];
    auto block = gui::div().id(gui::ElementId("shared-scope", b)).flex_col().gap(6);
    // The collection's own scope has no folder id and gets no heading.
    if (scope.ref.folder_id)
      block.child(gui::div()
                      .text_size(12.5f)
                      .font_weight(gui::FontWeight::semibold)
                      .text_color(c.text)
                      .whitespace_nowrap()
                      .text_ellipsis()
                      .overflow_hidden()
                      .child(gui::text(scope.label + " · " + scope.name)));
    for (const RuntimeScript &script : scope.scripts) {
      // The key holds the folder and the kind but not the script itself, so two scripts of one
      // kind in the same scope are ticked and unticked together.
      const std::string key = panels::shared_script_skip_key(scope.ref.folder_id, script.kind);
      // The list names what is left out, so a key that is not found means on, and an empty list
      // leaves every script on.
      const bool on = std::find(skips.begin(), skips.end(), key) == skips.end();
      block.child(script_entry(update, scope, script, number++, on, c));
    }
    root.child(std::move(block));
  }
  return root;
}

} // namespace selvor::ui
