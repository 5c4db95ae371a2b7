#include "features/request/panels/request_view.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "components/scrollbars/scrollbar.h"
#include "components/sub_tab.h"
#include "components/tab_marks.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/text/ascii.h"
#include "features/environments/environments_views.h"
#include "features/request/panels/auth_panel.h"
#include "features/request/panels/body_panel.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/request_badges.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/script_panel.h"
#include "features/request/panels/tab_hover.h"
#include "features/request/panels/tab_row_probe.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/settings/settings_views.h"
#include "features/sidebar/sidebar_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/animations.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <array>
#include <chrono>
#include <cmath>

namespace selvor::ui {

namespace {

constexpr std::array<const char *, 8> panel_labels{"Params", "Headers", "Auth",     "Body",
                                                   "Script", "Vars",    "Settings", "Cookies"};
constexpr std::array<const char *, 8> panel_ids{
    "request-tab-params", "request-tab-headers", "request-tab-auth",     "request-tab-body",
    "request-tab-script", "request-tab-vars",    "request-tab-settings", "request-tab-cookies"};
// Below this the tab bar hides the add buttons and the panels show them.
constexpr float compact_width = 720;

const RequestState &shown_request(const SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  static const RequestState defaults = default_request_state();
  return tab.id == app.shell.tabs.active_request_tab_id ? tab.request : defaults;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <class F> void update_app(const gui::WeakEntity<SelvorApp> &weak, gui::Window &w, F fn) {
  (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
    fn(a);
    x.notify();
  });
  w.refresh();
}

bool record_slot(shell::MeasuredSlot &slot, float offset, float width) {
  if (slot.set && std::abs(slot.offset - offset) < 0.5f && std::abs(slot.width - width) < 0.5f)
    return false;
  slot = {true, offset, width};
  return true;
}

gui::AnyElement badge(std::size_t count, bool selected, const ShellColors &c) {
  return gui::div()
      .size(18)
      .rounded(9)
      .border(1)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .font_family("JetBrains Mono")
      .text_size(11)
      .line_height(gui::LineHeight::px(16))
      .text_color(selected ? c.text_accent : c.text_placeholder)
      .bg(selected ? c.background.towards(c.text_accent, 0.1f) : c.elevated_surface_background)
      .border_color(selected ? c.text_accent.with_alpha(0.32f) : c.border)
      .child(gui::text(std::to_string(count)));
}

gui::AnyElement tab_button(const SelvorApp &app, std::size_t index, std::size_t count,
                           const ShellColors &c, const gui::WeakEntity<SelvorApp> &weak,
                           const gui::ScrollHandle &scroll) {
  const bool selected = app.shell.menus.request_panel == index;
  auto b = gui::div()
               .id(panel_ids[index])
               .relative()
               .flex_row()
               .items_center()
               .py(8)
               .px(12)
               .gap(6)
               .min_h(40)
               .text_size(12.5f)
               .font_weight(gui::FontWeight::medium)
               .cursor_pointer()
               .whitespace_nowrap()
               .text_color(selected ? c.text_accent : c.text_muted)
               .on_hover([weak, index](bool hovered, gui::Window &w) {
                 if (!hovered)
                   return;
                 update_app(weak, w, [&](SelvorApp &a) {
                   const auto &slot = a.shell.tab_metrics.request[index];
                   if (slot.set)
                     panels::hover_tab(a.panels.request_tab_hover, {slot.offset, slot.width, 1},
                                       w.now());
                 });
               })
               .on_mouse_down(gui::MouseButton::left,
                              [weak, index](const gui::MouseDownEvent &, gui::Window &w) {
                                update_app(weak, w, [&](SelvorApp &a) {
                                  shell::select_request_panel(
                                      a.shell, static_cast<std::uint8_t>(index), now_ms());
                                });
                              })
               .child(gui::canvas(
                          [weak, index, scroll](gui::Bounds bounds, gui::Window &w) {
                            (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                              auto &m = a.shell.tab_metrics;
                              // Relative to the scrolled content, where the highlight lives.
                              const float x = bounds.left() - m.request_row_x - scroll.offset().x;
                              if (record_slot(m.request[index], x, bounds.size.width))
                                w.refresh();
                            });
                          },
                          {})
                          .absolute()
                          .top(0)
                          .left(0)
                          .size_full())
               .child(gui::text(panel_labels[index]));
  if (count != 0)
    b.child(badge(count, selected, c));
  if (!selected)
    b.hover([text = c.text](gui::Style &s) { s.text.color = text; });
  return b;
}

gui::Div text_button(const char *id, const char *label, const ShellColors &c,
                     const gui::WeakEntity<SelvorApp> &weak,
                     void (*handler)(SelvorApp &, gui::Window &)) {
  return gui::div()
      .id(id)
      .h(24)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .border(1)
      .border_color(c.border_variant)
      .rounded(6)
      .bg(c.element_background)
      .cursor_pointer()
      .hover([hover = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left,
                     [weak, handler](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       update_app(weak, w, [&](SelvorApp &a) { handler(a, w); });
                     })
      .child(gui::text(label));
}

gui::AnyElement add_button(const char *id, const char *label, const ShellColors &c,
                           const gui::WeakEntity<SelvorApp> &weak, void (*handler)(SelvorApp &)) {
  return gui::div()
      .id(id)
      .h(24)
      .px(9)
      .flex_none()
      .flex_row()
      .items_center()
      .gap(4)
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.element_background)
      .text_size(11)
      .text_color(c.text_muted)
      .cursor_pointer()
      .hover([line = c.border, text = c.text](gui::Style &s) {
        s.border_color = line;
        s.text.color = text;
      })
      .on_mouse_down(gui::MouseButton::left,
                     [weak, handler](const gui::MouseDownEvent &, gui::Window &w) {
                       update_app(weak, w, handler);
                     })
      .child(gui::svg("icons/plus.svg").size(12).color(c.text_muted))
      .child(gui::text(label));
}

void add_param_row(SelvorApp &app) { panels::add_param_row(app); }
void add_header_row_here(SelvorApp &app) { panels::add_header_row(app); }
void add_vars_row(SelvorApp &app) {
  if (app.shell.menus.vars_tab == 1)
    panels::add_capture(app);
  else
    panels::add_request_variable(app);
}

std::optional<gui::AnyElement> action_area(const SelvorApp &app, const ShellColors &c,
                                           const gui::WeakEntity<SelvorApp> &weak,
                                           const shell::ViewUpdate &update) {
  const input::BulkTable edited = app.derived_texts.table;
  const RequestState &r = shown_request(app);
  const bool wide = app.panels.panel_width >= compact_width;
  switch (app.shell.menus.request_panel) {
  case shell::request_panel_params:
    if (wide)
      return gui::div()
          .id("request-params-actions")
          .flex_row()
          .gap(6)
          .items_center()
          .flex_none()
          .child(add_button("add-param-button", "Add parameter", c, weak, add_param_row))
          .child(render_bulk_edit_toggle(edited, input::BulkTable::parameters, c, update));
    return render_bulk_edit_toggle(edited, input::BulkTable::parameters, c, update);
  case shell::request_panel_headers:
    if (wide)
      return gui::div()
          .id("request-headers-actions")
          .flex_row()
          .gap(6)
          .items_center()
          .flex_none()
          .child(add_button("add-header-button", "Add header", c, weak, add_header_row_here))
          .child(render_bulk_edit_toggle(edited, input::BulkTable::headers, c, update));
    return render_bulk_edit_toggle(edited, input::BulkTable::headers, c, update);
  case shell::request_panel_script:
    if (app.shell.menus.script_tab == 0)
      return add_button("add-assertion-button", "Add assertion", c, weak, panels::add_assertion);
    return std::nullopt;
  case shell::request_panel_vars:
    if (wide)
      return add_button(app.shell.menus.vars_tab == 1 ? "add-capture" : "add-request-variable",
                        app.shell.menus.vars_tab == 1 ? "Add capture" : "Add variable", c, weak,
                        add_vars_row);
    return std::nullopt;
  case shell::request_panel_settings:
    if (panels::changed_settings_count(r.settings) == 0)
      return std::nullopt;
    return text_button(
               "reset-request-settings", "Reset to defaults", c, weak,
               [](SelvorApp &a, gui::Window &w) { panels::reset_request_settings(a, w.now()); })
        .px(9)
        .text_size(11)
        .text_color(c.text_muted)
        .hover([line = c.border, text = c.text, fill = c.element_hover](gui::Style &s) {
          s.background = gui::Fill::solid(fill);
          s.border_color = line;
          s.text.color = text;
        });
  case shell::request_panel_cookies:
    if (app.cookie_jar.empty())
      return std::nullopt;
    return text_button("clear-all-cookies", "Clear all cookies", c, weak,
                       [](SelvorApp &a, gui::Window &) { panels::clear_all_cookies(a); })
        .px(10)
        .text_size(11.5f)
        .text_color(c.error);
  default:
    return std::nullopt;
  }
}

gui::AnyElement tab_bar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                        const ShellColors &c) {
  const gui::WeakEntity<SelvorApp> weak = cx.weak_self();
  const gui::Instant now = window.now();
  const auto hover = panels::tab_hover_value(app.panels.request_tab_hover, now);
  if (panels::tab_hover_running(app.panels.request_tab_hover, now))
    window.request_animation_frame();
  const auto &ind = app.shell.animations.request_tab_indicator;
  const auto under = shell::eased_record_value(ind, now, shell::indicator_duration);
  const bool has_tab =
      shell::active_request_tab(app.shell).id == app.shell.tabs.active_request_tab_id;
  auto counts = panels::request_panel_counts(shown_request(app), app.cookie_jar.size());
  if (!has_tab)
    counts = {0, 0, 0, 0, 0, 0, 0, app.cookie_jar.size()};
  const gui::ScrollHandle &scroll = app.shell.menus.request_panel_tabs_scroll;
  auto strip = gui::div()
                   .id("request-tabs-scroll")
                   .flex_row()
                   .items_center()
                   .grow()
                   .min_w(0)
                   .overflow_x_scroll()
                   .track_scroll(scroll)
                   .relative()
                   .on_hover([weak](bool hovered, gui::Window &w) {
                     if (!hovered)
                       update_app(weak, w, [&](SelvorApp &a) {
                         panels::leave_tab_strip(a.panels.request_tab_hover, w.now());
                       });
                   })
                   .child(components::tab_hover_pill(
                       "request-tab-hover", {hover[0], hover[1], hover[2]}, c.element_hover))
                   .child(components::tab_underline("request-tab-underline",
                                                    {under[0], under[1], ind.set ? under[2] : 0},
                                                    c.text_accent));
  for (std::size_t i = 0; i < panel_labels.size(); ++i)
    strip.child(tab_button(app, i, i == 3 ? 0 : counts[i], c, weak, scroll));
  // The row's own left edge, measured outside it so that the tabs stay its third child on.
  auto row_box =
      gui::div()
          .relative()
          .flex_row()
          .items_center()
          .grow()
          .min_w(0)
          .child(
              tab_row_probe(weak, shell::PanelKind::request).absolute().top(0).left(0).size_full())
          .child(std::move(strip));
  // Tabs cut off by a narrow panel are signalled at the edge they are hidden behind.
  for (auto &hint :
       components::scroll_edge_hints("request-tabs-more", scroll, c.background, c.text_muted))
    row_box.child(std::move(hint));
  auto bar = gui::div()
                 .id("request-tab-bar")
                 .flex_row()
                 .items_center()
                 .px(20)
                 .gap(8)
                 .border(gui::layout::Edges{0, 0, 1, 0})
                 .border_color(c.border_variant)
                 .bg(c.background)
                 .child(std::move(row_box));
  if (auto actions = action_area(app, c, weak, shell::view_update_of(cx)))
    bar.child(std::move(*actions));
  return bar.child(render_collection_button(app, window, cx, c));
}

// A panel's frame; it scrolls its content unless its content scrolls itself.
gui::Div panel_frame(const char *id) {
  return gui::div().id(id).flex_col().grow().min_h(0).pt(12).pr(20).pb(20).pl(20);
}

gui::Div panel_column(const char *id, float gap) {
  return panel_frame(id).overflow_y_scroll().gap(gap);
}

bool method_may_carry_body(std::string_view method) {
  return !iequals_ascii(method, "GET") && !iequals_ascii(method, "HEAD");
}

// Two 224 px cells and their gap take 468 px; the proxy row is wider so that its placeholder's
// 43 characters of 12.5 px monospace show whole (at 468 px it ended in "sends dir").
constexpr float proxy_row_width = 520;

gui::AnyElement settings_panel(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                               const ShellColors &c) {
  const RequestSettings &s = shown_request(app).settings;
  const RowFields fields = row_fields(app, cx);
  auto getter = [](bool RequestSettings::*flag) {
    return [flag](const SelvorApp &a) { return shown_request(a).settings.*flag; };
  };
  auto grid =
      gui::div().flex_row().flex_wrap().max_w(proxy_row_width).gap_x(20).gap_y(12).items_start();
  grid.child(render_switch_setting_row(
      "request-follow-redirects", "Follow redirects", s.follow_redirects, app, c, window, cx,
      panels::toggle_follow_redirects, getter(&RequestSettings::follow_redirects)));
  if (s.follow_redirects)
    grid.child(render_number_setting_row("Max redirects", field(FieldKind::SettingsMaxRedirects),
                                         app.derived_texts.max_redirects_text, c, &fields));
  grid.child(render_number_setting_row("Timeout", field(FieldKind::SettingsTimeout),
                                       app.derived_texts.timeout_text, c, &fields))
      .child(render_switch_setting_row("request-verify-ssl", "Verify TLS certificate", s.verify_ssl,
                                       app, c, window, cx, panels::toggle_verify_ssl,
                                       getter(&RequestSettings::verify_ssl)))
      .child(render_switch_setting_row("request-encode-url", "Encode URL", s.encode_url, app, c,
                                       window, cx, panels::toggle_encode_url,
                                       getter(&RequestSettings::encode_url)))
      .child(render_switch_setting_row(
          "request-cookies-enabled", "Send and store cookies", app.settings.cookies_enabled, app, c,
          window, cx, panels::toggle_cookies_enabled,
          [](const SelvorApp &a) { return a.settings.cookies_enabled; }))
      .child(gui::div()
                 .w(proxy_row_width)
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(12)
                 .child(render_field_label("Proxy", c))
                 .child(row_field(&fields, field(FieldKind::SettingsProxyUrl), s.proxy_url,
                                  "http://127.0.0.1:8080 \u2014 empty sends direct", {c.text}, c)
                            .grow()
                            .h(32)
                            .px(10)
                            .rounded(6)
                            .border(1)
                            .border_color(fields.focused == field(FieldKind::SettingsProxyUrl)
                                              ? c.border_focused
                                              : c.border)
                            .font_family("JetBrains Mono")
                            .text_size(12.5f)));
  return panel_column("request-settings-panel", 12).child(std::move(grid));
}

gui::AnyElement cookies_panel(SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                              const ShellColors &c) {
  auto panel = panel_column("request-cookies-panel", 12);
  if (!app.settings.cookies_enabled)
    panel.child(gui::div()
                    .id("cookies-off-notice")
                    .flex_none()
                    .py(6)
                    .px(8)
                    .rounded(6)
                    .border(1)
                    .border_color(c.border_variant)
                    .bg(c.elevated_surface_background)
                    .text_size(11.5f)
                    .text_color(c.warning)
                    .child(gui::text("Cookies are off \u2014 nothing below is sent or "
                                     "updated. Turn them on in the Settings tab.")));
  if (app.cookie_jar.empty())
    return panel.child(
        gui::div()
            .py(24)
            .text_size(12.5f)
            .text_color(c.text_placeholder)
            .child(gui::text(
                "No cookies stored yet \u2014 they show up here once a response sets one.")));
  std::vector<gui::AnyElement> groups;
  std::size_t counter = 0;
  cookie_manager_view(cookies_by_domain(app.cookie_jar), groups, counter, cookie_clock_now(), c,
                      weak);
  for (auto &group : groups)
    panel.child(std::move(group));
  return panel;
}

gui::AnyElement vars_sub_tab(const gui::WeakEntity<SelvorApp> &weak, std::size_t i, bool selected,
                             bool dot, const ShellColors &c) {
  return components::sub_tab(gui::ElementId("vars-tab", i), i == 0 ? "Pre" : "Post", selected, dot,
                             c)
      .on_mouse_down(gui::MouseButton::left,
                     [weak, i](const gui::MouseDownEvent &, gui::Window &w) {
                       update_app(weak, w, [&](SelvorApp &a) {
                         shell::set_vars_tab(a.shell, static_cast<std::uint8_t>(i));
                       });
                     });
}

gui::AnyElement vars_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const RequestState &r = shown_request(app);
  auto weak = cx.weak_self();
  const bool post = app.shell.menus.vars_tab == 1;
  const RowFields fields = row_fields(app, cx);
  auto tabs = gui::div()
                  .id("vars-tabs")
                  .flex_row()
                  .items_center()
                  .self_start()
                  .flex_none()
                  .p(2)
                  .gap(2)
                  .rounded(6)
                  .border(1)
                  .border_color(c.border.with_alpha(0.6f))
                  .bg(c.element_background)
                  .child(vars_sub_tab(weak, 0, !post, !r.vars.pre_request.empty(), c))
                  .child(vars_sub_tab(weak, 1, post, !r.vars.post_response.empty(), c));
  auto section = gui::div().id("vars-section").flex_col().grow().gap(6);
  const bool empty = post ? r.vars.post_response.empty() : r.vars.pre_request.empty();
  if (empty)
    section.child(gui::div()
                      .py(4)
                      .text_size(11.5f)
                      .text_color(c.text_placeholder)
                      .child(gui::text(post ? "Nothing captured yet" : "No variables yet")));
  if (post)
    for (std::size_t i = 0; i < r.vars.post_response.size(); ++i)
      section.child(capture_row(app, weak, i, r.vars.post_response[i], c, &fields));
  else
    for (std::size_t i = 0; i < r.vars.pre_request.size(); ++i)
      section.child(request_var_row(app, weak, i, r.vars.pre_request[i], c, &fields));
  auto panel = panel_column("vars-panel", 12).child(std::move(tabs)).child(std::move(section));
  if (app.panels.panel_width < compact_width)
    panel.child(render_add_row_button(post ? "add-capture" : "add-request-variable",
                                      post ? "Add capture" : "Add variable", add_vars_row, c,
                                      shell::view_update_of(cx)));
  return panel;
}

gui::AnyElement panel_host(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                           const ShellColors &c) {
  const RequestState &r = shown_request(app);
  const bool narrow = app.panels.panel_width < compact_width;
  auto weak = cx.weak_self();
  const shell::ViewUpdate update = shell::view_update_of(cx);
  const input::BulkTable edited = app.derived_texts.table;
  auto bulk_area = [&] {
    return render_bulk_edit_area(editor_host(app, cx, field(FieldKind::BulkEdit)),
                                 app.derived_texts.bulk_text, c, update);
  };
  KvRowsInputs grid{app.shell.tabs.active_request_tab_id, true, app.settings.show_kv_notes};
  switch (app.shell.menus.request_panel) {
  case shell::request_panel_params: {
    auto p = panel_column("params-panel", 8);
    const RowFields fields = row_fields(app, cx);
    if (!r.path_params.empty()) {
      p.child(render_kv_section_header(edited, "Path", std::nullopt, c, update));
      auto paths = gui::div().id("path-param-rows").flex_col().gap(8).flex_none();
      for (std::size_t i = 0; i < r.path_params.size(); ++i)
        paths.child(path_param_row(app, i, r.path_params[i], c, &fields));
      p.child(std::move(paths))
          .child(render_kv_section_header(edited, "Query", std::nullopt, c, update));
    }
    if (app.derived_texts.table == input::BulkTable::parameters)
      return p.child(bulk_area());
    if (r.params.empty())
      p.child(render_panel_hint("No query params yet.", c));
    p.child(render_kv_rows(app.panels, grid, window, fields, r.params, c, update));
    if (narrow)
      p.child(render_add_row_button("add-param-button", "Add parameter", add_param_row, c, update));
    return p;
  }
  case shell::request_panel_headers: {
    auto p = panel_column("headers-panel", 8);
    const RowFields fields = row_fields(app, cx);
    if (app.derived_texts.table == input::BulkTable::headers)
      return p.child(bulk_area());
    if (r.headers.empty())
      p.child(render_panel_hint("No headers yet.", c));
    grid.params = false;
    p.child(render_kv_rows(app.panels, grid, window, fields, r.headers, c, update));
    if (narrow)
      p.child(
          render_add_row_button("add-header-button", "Add header", add_header_row_here, c, update));
    return p;
  }
  case shell::request_panel_body:
    // The Body column stays put: each mode's panel scrolls on its own.
    if (!method_may_carry_body(r.method))
      return panel_frame("body-panel")
          .child(gui::div()
                     .p(16)
                     .text_size(13)
                     .text_color(c.text_placeholder)
                     .child(gui::text("GET and HEAD requests don't send a body. Switch the method "
                                      "to enable this tab.")));
    return panel_frame("body-panel").child(render_body_panel(app, cx, c));
  case shell::request_panel_auth:
    return render_auth_panel(app, cx, c);
  case shell::request_panel_script:
    return render_script_panel(app, cx, c);
  case shell::request_panel_vars:
    return vars_panel(app, cx, c);
  case shell::request_panel_settings:
    return settings_panel(app, window, cx, c);
  case shell::request_panel_cookies:
    return cookies_panel(app, weak, c);
  default:
    return panel_column("request-panel-pending", 8);
  }
}

} // namespace

gui::AnyElement render_request_view(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c) {
  auto weak = cx.weak_self();
  panels::layout_kv_grids(app, window.now());
  return gui::div()
      .id("request-view")
      .flex_col()
      .grow()
      .min_h(0)
      .bg(c.background)
      .relative()
      // The width probe: the compact layout follows the panel's own width.
      .child(gui::canvas(
                 [weak](gui::Bounds b, gui::Window &w) {
                   (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                     if (panels::note_panel_width(a, b.size.width)) {
                       x.notify();
                       w.refresh();
                     }
                   });
                 },
                 {})
                 .absolute()
                 .top(0)
                 .left(0)
                 .size_full())
      .child(tab_bar(app, window, cx, c))
      .child(panel_host(app, window, cx, c));
}

} // namespace selvor::ui
