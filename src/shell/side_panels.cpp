/*
 * Builds the panels beside the main content (code, environment, scripts, sync, git and sidebar)
 * from the app's current state. Each render function returns a fresh element tree; what must
 * outlast a frame, such as widths, drags, scroll positions and fades, lives in the app's layout
 * and shell state. Event handlers hold the app weakly and change that state, and the next frame
 * shows the result. The code panel does the most: it refreshes its text, mirrors it into an editor
 * input and fades its own scrollbar.
 */
#include "shell/side_panels.h"

#include "features/environments/environments.h"

#include "app/services/window_shell_services.h"
#include "components/button.h"
#include "components/panel_frame.h"
#include "components/scrollbars/scrollbar.h"
#include "features/environments/environments_views.h"
#include "features/git/git_views.h"
#include "features/request/request.h"
#include "features/request/request_views.h"
#include "features/sidebar/sidebar_views.h"
#include "features/sync/sync_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/app_handle.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/panel_widths.h"
#include "shell/scrollbar_fade.h"

namespace selvor::ui {

// The accent at 32 % opacity, shared by the resize line and the border of the copy button while it
// reads "Copied", so that the two match.
gui::Hsla resize_grip_colour(const ShellColors &c) { return c.text_accent.with_alpha(0.32f); }

// The strip along a panel's left edge that starts a width drag. It is 8 px wide and begins 4 px
// outside the panel, so it can be grabbed from either side of the edge. `id` names both the
// element and its hover group, so it must differ between handles shown together.
gui::AnyElement resize_handle(const char *id, layout::PanelDragKind kind, const SelvorApp &app,
                              const AppHandle &weak, const ShellColors &c) {
  // Compares the kind as well, so dragging one panel does not light up the handle of another.
  const bool dragging = app.layout.panel_drag && app.layout.panel_drag->kind == kind;
  gui::Hsla tint = resize_grip_colour(c);
  // The line covers 3 to 5 px of the 8 px strip, which puts it from 1 px outside the panel to 1 px
  // inside, centred on the edge.
  auto line = gui::div().absolute().top(10).bottom(10).right(3).w(2).rounded(2);
  // During a drag the tint is fixed, since the pointer may run ahead of the strip and end the
  // hover. Otherwise hovering anywhere in the strip tints the thin line.
  if (dragging)
    line.bg(tint);
  else
    line.group_hover(id, [=](gui::Style &s) { s.background = gui::Fill::solid(tint); });
  return gui::div()
      .id(id)
      .group(id)
      .absolute()
      .top(0)
      .bottom(0)
      .left(-4)
      .w(8)
      .cursor(gui::CursorStyle::column_resize)
      .on_mouse_down(gui::MouseButton::left,
                     [weak, kind](const gui::MouseDownEvent &e, gui::Window &w) {
                       // Keeps the press from also acting on whatever else would handle it under
                       // the strip.
                       w.stop_propagation();
                       with_app(weak, w, [&](SelvorApp &a, auto &) {
                         // Only the start is recorded here, with the pointer's x as the point the
                         // drag is measured from.
                         layout::start_panel_drag(a.layout, kind, e.position.x);
                       });
                     })
      .child(std::move(line));
}

namespace {

gui::AnyElement copy_code_button(const SelvorApp &app, const AppHandle &weak,
                                 const ShellColors &c) {
  // The flag is only read here; label, border and text colour all follow it, so the button changes
  // as a whole.
  const bool copied = app.shell.code_copied;
  const components::ButtonLook look{.height = 30,
                                    .padding_x = 10,
                                    .gap = 5,
                                    .radius = 6,
                                    .border = 1,
                                    .border_color = copied ? resize_grip_colour(c) : c.border,
                                    .text = copied ? c.text_accent : c.text_muted,
                                    .text_size = 12,
                                    .centred = true,
                                    .hover_fill = c.element_hover,
                                    .hover_text = c.text};
  return components::button("copy-code-button", copied ? "Copied" : "Copy", look)
      .on_mouse_down(gui::MouseButton::left,
                     on_left_press(weak, [](SelvorApp &a, auto &cx, gui::Window &) {
                       // Goes through the window shell service, so the button and other callers of
                       // that service copy by the same path.
                       a.services.window_shell->copy_generated_code(a, cx.app());
                     }));
}

// The code shown, in the editor that a click turns into a hand edit.
gui::AnyElement code_editor(SelvorApp &app, gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const input::FieldTheme theme = editor_theme(c);
  const FieldId id = field(FieldKind::CodeEditor);
  const std::string shown = layout::code_panel_text(app);
  const EditorHost host = editor_host(app, cx, id);
  // Another language or request is a new text: show it from its first line, not scrolled to
  // the caret that replacing the text leaves at its end.
  if (host.input && !host.focused && host.input->read().text != shown)
    (void)host.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
      t.set_text(shown, icx);
      t.scroll_to_start();
    });
  auto args = editor_args(id, host, shown, theme, shell::view_update_of(cx));
  // Focusing the field is what begins a hand edit, so viewing the code alone does not start one.
  // The notify makes the panel redraw in its editing state.
  args.focus_field = [weak = cx.weak_self()](const FieldId &) {
    (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &x) {
      layout::begin_code_edit(a);
      x.notify();
    });
  };
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Json;
  deco.scope = host.scope.get();
  return input::multiline_field(args, input::EditorMode::Code, "", deco).w_full();
}

} // namespace

gui::AnyElement render_code_side_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  // Both calls must precede `code_editor`, which reads the panel's text: the state is refreshed
  // first, then a hand edit that no longer applies is dropped.
  layout::refresh_code_panel_state(app);
  layout::drop_stale_code_edit(app);
  const bool menu_open = app.shell.menus.code_language_menu_open;
  DropdownPalette p;
  p.label = c.text;
  p.border_closed = c.border_variant;
  p.border_open = c.border_focused;
  p.chevron_open = c.text_accent;
  p.hover_border = c.border;
  p.hover_background = c.element_hover;
  p.min_width = 118;
  p.height = 30;
  p.font_size = 12;
  // Clamps the stored index to the last language, as it is used to index the table below. With 5
  // languages, a stored 9 would give 4. The table must not be empty, or the subtraction would wrap
  // around.
  const std::size_t lang = std::min(app.layout.code_language, layout::code_languages.size() - 1);
  auto selector = dropdown_button(
      "lang-selector", menu_open, p, std::string(layout::code_languages[lang].label), c,
      [weak](gui::Window &w) {
        with_app(weak, w, [](SelvorApp &a, auto &) { shell::toggle_code_language_menu(a.shell); });
      });
  // The card exists only while the menu is open, with one option for each language in table order;
  // the index passed to an option is its place in that table.
  if (menu_open) {
    auto card = dropdown_menu_card(c, 36);
    for (std::size_t i = 0; i < layout::code_languages.size(); ++i)
      card.child(code_language_option(app, weak, i, c));
    selector.child(gui::deferred(std::move(card)));
  }
  auto header = gui::div()
                    .id("code-panel-header")
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .flex_none()
                    .py(8)
                    .px(12)
                    .gap(8)
                    .border(gui::layout::Edges{0, 0, 1, 0})
                    .border_color(c.border_variant)
                    .bg(c.elevated_surface_background)
                    .child(std::move(selector))
                    .child(copy_code_button(app, weak, c));

  // The hover handler below changes this same slot, so both must name the same enumerator, or the
  // bar would not react to the pointer.
  auto &fade =
      app.shell.animations
          .scrollbar_fades[static_cast<std::size_t>(layout::ScrollbarFadeSlot::code_viewer)];
  components::ScrollbarProps bar;
  bar.id = "code-viewer-scrollbar";
  bar.thumb = c.border;
  bar.track = c.element_background;
  // The opacity is worked out anew at each frame from the window's clock, the same clock the hover
  // handler stamps the fade with.
  bar.opacity = layout::scrollbar_fade_value(fade, window.now());
  components::use_scroll_handle(bar, app.layout.code_viewer_scroll);
  // The drag is kept in the app's layout rather than in the scrollbar, because the element is
  // rebuilt each frame and would lose it. No value means no drag, which is also the answer once
  // the app is gone.
  bar.drag = [weak]() -> std::optional<float> {
    std::optional<float> g;
    if (auto e = weak.upgrade())
      g = e->read().layout.code_viewer_scrollbar_drag;
    return g;
  };
  bar.set_drag = [weak](std::optional<float> g) {
    (void)weak.update([&](SelvorApp &a, auto &) { a.layout.code_viewer_scrollbar_drag = g; });
  };
  const bool animations = app.settings.animations;
  auto code = gui::div()
                  .id("code-lines")
                  .flex_col()
                  .relative()
                  .grow()
                  .min_h(0)
                  .overflow_hidden()
                  .on_hover([weak, animations](bool inside, gui::Window &w) {
                    // Set inside the update and read after it, which works because the update runs
                    // its function before returning. It stays false if the app is gone.
                    bool changed = false;
                    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &ctx) {
                      // Returns false when the fade already heads the right way, so repeated hover
                      // events cause no further redraws. Leaving starts the fade only after the
                      // hide delay; with animations off the bar switches at once.
                      changed = layout::set_scrollbar_visible(
                          a.shell.animations.scrollbar_fades[static_cast<std::size_t>(
                              layout::ScrollbarFadeSlot::code_viewer)],
                          inside, w.now(), animations);
                      if (changed)
                        ctx.notify();
                    });
                    if (changed)
                      w.refresh();
                  })
                  .child(gui::div()
                             .id("code-viewer")
                             .grow()
                             .size_full()
                             .overflow_y_scroll()
                             .track_scroll(app.layout.code_viewer_scroll)
                             .child(code_editor(app, cx, c)))
                  .child(components::scrollbar(std::move(bar)));

  // The children are added in the order they stack: header, then the cookie note if there is one,
  // then the code. The resize handle comes last and is positioned absolutely, so it takes no room
  // from them.
  auto panel = components::side_panel_frame("code-side-panel", app.layout.code_panel_width_px,
                                            layout::code_panel_min_width, c.background, c.border)
                   .child(std::move(header));
  // The code sends what the request holds; the jar's cookies would otherwise go missing
  // without a word when it is run elsewhere.
  if (const std::size_t cookies = ::selvor::layout::jar_cookies_left_out(app))
    panel.child(gui::div()
                    .id("code-panel-cookie-note")
                    .flex_none()
                    .px(12)
                    .py(6)
                    .border(gui::layout::Edges{0, 0, 1, 0})
                    .border_color(c.border_variant)
                    .text_size(12)
                    .text_color(c.text_muted)
                    .child(gui::text("Selvor sends " + std::to_string(cookies) +
                                     (cookies == 1 ? " cookie" : " cookies") +
                                     " from its jar to this URL; this code leaves " +
                                     (cookies == 1 ? "it" : "them") + " out.")));
  return std::move(panel)
      .child(std::move(code))
      .child(resize_handle("code-panel-resize", layout::PanelDragKind::code_panel, app, weak, c));
}

std::optional<std::string> active_environment_name(const SelvorApp &app) {
  // The switcher, the status bar and the send all read the active tab's collection.
  return sidebar::active_environment_name(app);
}

gui::AnyElement render_env_side_panel(SelvorApp &app, gui::Window &window,
                                      gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  const bool open = app.shell.overlays.env_switcher_open;
  // Empty when no environment is active. The label, the accessible name and the icon and text
  // colours all follow this one value, so they cannot disagree within a frame.
  const auto name = active_environment_name(app);
  gui::Hsla hover = c.element_hover, hover_border = c.border;
  auto button = gui::div()
                    .id("env-switcher-button")
                    .accessible({.role = gui::AccessRole::push_button,
                                 .name = "Environment: " + (name ? *name : "No Environment"),
                                 .expanded = open})
                    .flex_row()
                    .items_center()
                    .w_full()
                    .h(32)
                    .px(9)
                    .gap(8)
                    .rounded(5)
                    .border(1)
                    .border_color(open ? c.border_focused : c.border_variant)
                    .bg(c.element_background)
                    .cursor_pointer()
                    .on_mouse_down(gui::MouseButton::left,
                                   on_left_press(weak,
                                                 [](SelvorApp &a, auto &, gui::Window &) {
                                                   sidebar::open_environment_switcher(a);
                                                 }))
                    .child(gui::svg("icons/variable.svg")
                               .size(14)
                               .flex_none()
                               .color(name ? c.text_accent : c.text_placeholder))
                    .child(gui::div()
                               .grow()
                               .min_w(0)
                               .whitespace_nowrap()
                               .overflow_hidden()
                               .text_ellipsis()
                               .text_size(12.5f)
                               .text_color(name ? c.text : c.text_placeholder)
                               .child(gui::text(name ? *name : "No Environment")))
                    .child(chevron_down_icon(open, open ? c.text_accent : c.text_placeholder));
  // An open button gets no hover style, which would otherwise replace its focused border with the
  // plain one.
  if (!open)
    button.hover([=](gui::Style &s) {
      s.background = gui::Fill::solid(hover);
      s.border_color = hover_border;
    });
  // A function rather than one element, because each divider is handed over to the panel and two
  // are needed.
  auto divider = [&] { return gui::div().w_full().h(1).flex_none().bg(c.border_variant); };
  return components::side_panel_frame("env-side-panel", app.layout.env_panel_width_px,
                                      layout::env_panel_min_width, c.panel_background, c.border)
      .child(gui::div()
                 .flex_none()
                 .py(6)
                 .px(12)
                 .bg(c.elevated_surface_background)
                 .child(std::move(button)))
      .child(divider())
      .child(gui::div()
                 .id("env-tabs")
                 .flex_none()
                 .py(6)
                 .px(12)
                 .bg(c.elevated_surface_background)
                 .child(render_env_tier_tabs(app, cx, c)))
      .child(divider())
      .child(render_env_scope_panel(app, window, cx, c))
      .child(resize_handle("env-panel-resize", layout::PanelDragKind::env_panel, app, weak, c));
}

// Takes the same parameters as the other panel functions here; the colours go unused, as the
// sidebar is not passed any.
gui::AnyElement render_sidebar_slot(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &) {
  return render_sidebar(app, window, cx);
}

// Sets no width of its own and does not shrink, so the git panel's content decides how wide the
// slot is. The colours go unused here too.
gui::AnyElement render_git_panel_slot(SelvorApp &app, gui::Window &window,
                                      gui::Context<SelvorApp> &cx, const ShellColors &) {
  return gui::div()
      .id("git-panel")
      .flex_col()
      .flex_none()
      .h_full()
      .min_h(0)
      .child(git::render_git_panel(app, window, cx));
}

// The stored width applies down to the layout's minimum, so a smaller stored value still shows the
// panel at that minimum.
gui::AnyElement render_sync_panel_slot(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  return gui::div()
      .id("sync-panel")
      .flex_col()
      .w(app.layout.sync_panel_width_px)
      .flex_none()
      .min_w(layout::sync_panel_min_width)
      .min_h(0)
      .child(render_sync_side_panel(app, window, cx, c));
}

// The handle has its own id, so it hovers separately from the environment panel's, but its drag
// kind is the environment panel's. A drag here therefore changes the width both panels read.
gui::AnyElement render_scripts_panel_slot(SelvorApp &app, gui::Window &window,
                                          gui::Context<SelvorApp> &cx, const ShellColors &c) {
  // The side panels share one width, so the env panel's resize serves this one too; it keeps
  // the env panel's minimum, the one the layout fits the window with.
  return components::side_panel_frame("scripts-side-panel", app.layout.env_panel_width_px,
                                      layout::env_panel_min_width, c.panel_background, c.border)
      .child(render_scripts_panel_content(app, window, cx, c))
      .child(resize_handle("scripts-panel-resize", layout::PanelDragKind::env_panel, app,
                           cx.weak_self(), c));
}

} // namespace selvor::ui
