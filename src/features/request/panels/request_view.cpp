/*
 * Draws the request editor: a bar of eight tabs and, beneath it, the panel that `in.panel` names.
 * request_view builds both afresh from PanelsState and RequestViewInputs and keeps nothing between
 * draws. Presses and hovers go out through update_app, which changes the app and redraws. Measured
 * positions and widths go out through in.measure instead and come back in a later draw; the panel
 * width among them decides whether the add buttons stand in the bar or in the panels.
 */
#include "features/request/panels/request_view.h"

#include "components/button.h"
#include "components/scrollbars/scrollbar.h"
#include "components/sub_tab.h"
#include "components/tab_marks.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/text/ascii.h"
#include "features/environments/environments_views.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/request_badges.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/tab_hover.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/settings/settings_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/animations.h"
#include "shell/menu_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace selvor::ui {

namespace {

// A label's place is its panel's number. tab_button compares it with in.panel and hands it to
// select_request_tab, so panel_ids, the array from request_panel_counts and the
// shell::request_panel_ constants must keep the same order.
constexpr std::array<const char *, 8> panel_labels{"Params", "Headers", "Auth",     "Body",
                                                   "Script", "Vars",    "Settings", "Cookies"};
constexpr std::array<const char *, 8> panel_ids{
    "request-tab-params", "request-tab-headers", "request-tab-auth",     "request-tab-body",
    "request-tab-script", "request-tab-vars",    "request-tab-settings", "request-tab-cookies"};
// Below this the tab bar hides the add buttons and the panels show them.
constexpr float compact_width = 720;

// A probe over its parent that hands the parent's bounds to `record` each frame and redraws
// when `record` says they moved.
gui::AnyElement bounds_probe(const shell::ViewUpdate &measure,
                             std::function<bool(SelvorApp &, gui::Bounds)> record) {
  // The box is absolute and full size, so it measures the parent without taking room in its row.
  // Both parents that use it here are `relative`, which ties the box to them.
  return shell::bounds_probe(measure, std::move(record)).absolute().top(0).left(0).size_full();
}

// Redraws even when `fn` changed nothing. That suits presses and hovers; work that runs in every
// frame goes through a probe instead, or each frame would ask for the next.
template <class F> void update_app(const shell::ViewUpdate &update, gui::Window &w, F fn) {
  update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  w.refresh();
}

gui::AnyElement badge(std::size_t count, bool selected, const ShellColors &c) {
  // A radius of 9 makes the 18 px box a circle, and the 1 px border on both sides leaves 16 px,
  // the line height, for the number.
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

gui::AnyElement tab_button(const RequestViewInputs &in, std::size_t index, std::size_t count,
                           const ShellColors &c, const shell::ViewUpdate &update,
                           const gui::ScrollHandle &scroll) {
  const bool selected = in.panel == index;
  auto b =
      gui::div()
          .id(panel_ids[index])
          .accessible({.role = gui::AccessRole::page_tab,
                       .name = panel_labels[index],
                       .selected = selected})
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
          .on_hover([update, index](bool hovered, gui::Window &w) {
            // A tab reports only that the pointer came in. Leaving is reported by the whole strip
            // in tab_bar, so crossing from one tab to the next does not end the hover in between.
            if (!hovered)
              return;
            update_app(update, w,
                       [&](SelvorApp &a) { panels::hover_request_tab(a, index, w.now()); });
          })
          .on_mouse_down(gui::MouseButton::left,
                         [update, index](const gui::MouseDownEvent &, gui::Window &w) {
                           update_app(update, w,
                                      [&](SelvorApp &a) { panels::select_request_tab(a, index); });
                         })
          .child(bounds_probe(in.measure,
                              [index, scroll](SelvorApp &a, gui::Bounds bounds) {
                                // The strip's scroll offset goes along with the left edge, because
                                // scrolling moves that edge although the tab keeps its place among
                                // the others. The offset is read when the probe runs, not when the
                                // tab is built.
                                return panels::record_request_tab_slot(
                                    a, index, bounds.left(), bounds.size.width, scroll.offset().x);
                              }))
          .child(gui::text(panel_labels[index]));
  // A count of 0 draws no badge. tab_bar passes 0 for Body, so that tab has none.
  if (count != 0)
    b.child(badge(count, selected, c));
  // Left off the selected tab, whose accent colour would otherwise give way to the plain text
  // colour under the pointer.
  if (!selected)
    b.hover([text = c.text](gui::Style &s) { s.text.color = text; });
  return b;
}

// A 24 px text button of the tab bar's action area; a press stops here.
gui::Div text_button(const char *id, const char *label, components::ButtonLook look,
                     const shell::ViewUpdate &update, void (*handler)(SelvorApp &, gui::Window &)) {
  // `look` is this function's own copy, so setting the height and centring here overrides the
  // caller's values without changing them.
  look.height = 24;
  look.centred = true;
  return components::button(id, label, look)
      .on_mouse_down(gui::MouseButton::left,
                     [update, handler](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       update_app(update, w, [&](SelvorApp &a) { handler(a, w); });
                     });
}

gui::AnyElement add_button(const char *id, const char *label, const ShellColors &c,
                           const shell::ViewUpdate &update, void (*handler)(SelvorApp &)) {
  // Under the pointer the label and border light up; the plus keeps its muted tint.
  return components::button(id, label,
                            {.height = 24,
                             .padding_x = 9,
                             .gap = 4,
                             .radius = 6,
                             .border = 1,
                             .border_color = c.border_variant,
                             .fill = c.element_background,
                             .text = c.text_muted,
                             .text_size = 11,
                             .icon = "icons/plus.svg",
                             .icon_color = c.text_muted,
                             .hover_text = c.text,
                             .hover_border = c.border})
      .on_mouse_down(gui::MouseButton::left,
                     [update, handler](const gui::MouseDownEvent &, gui::Window &w) {
                       // `handler` is a plain function pointer and carries no state, so which
                       // request gets the new row is settled from the app at the time of the
                       // press.
                       update_app(update, w, handler);
                     });
}

// These three give the wide tab bar and the compact panels the same handler, so a row is added in
// the same way from either place.
void add_param_row(SelvorApp &app) { panels::add_param_row(app); }
void add_header_row_here(SelvorApp &app) { panels::add_header_row(app); }
void add_vars_row(SelvorApp &app) { panels::add_vars_row(app); }

// Returns what the open panel puts at the right of the tab bar, or none, in which case tab_bar
// adds nothing. Params and Headers keep their bulk edit toggle at either width; only the add
// button beside it depends on the room.
std::optional<gui::AnyElement> action_area(const RequestViewInputs &in, float panel_width,
                                           const ShellColors &c, const shell::ViewUpdate &update) {
  const input::BulkTable edited = in.bulk_table;
  const RequestState &r = *in.request;
  // At exactly 720 px this is true while `narrow` in panel_host, a strict less-than, is false, so
  // an add button does not show in both places. The two tests must stay opposites.
  const bool wide = panel_width >= compact_width;
  switch (in.panel) {
  case shell::request_panel_params:
    if (wide)
      return gui::div()
          .id("request-params-actions")
          .flex_row()
          .gap(6)
          .items_center()
          .flex_none()
          .child(add_button("add-param-button", "Add parameter", c, update, add_param_row))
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
          .child(add_button("add-header-button", "Add header", c, update, add_header_row_here))
          .child(render_bulk_edit_toggle(edited, input::BulkTable::headers, c, update));
    return render_bulk_edit_toggle(edited, input::BulkTable::headers, c, update);
  case shell::request_panel_script:
    // Only the first script tab has an action, and unlike the add buttons of the other panels it
    // stays in the bar at any width.
    if (in.script_tab == 0)
      return add_button("add-assertion-button", "Add assertion", c, update, panels::add_assertion);
    return std::nullopt;
  case shell::request_panel_vars:
    // A vars_tab of 1 is the Post list, whose rows are captures; any other value is treated as
    // Pre, as in vars_panel. Both buttons share add_vars_row, which gets the app alone and is not
    // told which list is meant.
    if (wide)
      return add_button(in.vars_tab == 1 ? "add-capture" : "add-request-variable",
                        in.vars_tab == 1 ? "Add capture" : "Add variable", c, update, add_vars_row);
    return std::nullopt;
  case shell::request_panel_settings:
    // The same count as the Settings badge. A request with only its timeout changed counts 1 and
    // gets the button; one with all defaults counts 0 and does not.
    if (panels::changed_settings_count(r.settings) == 0)
      return std::nullopt;
    {
      // The braces end the scope of `look` before the next case. Without them the later labels
      // would jump past its initialisation, which does not compile.
      components::ButtonLook look = components::outlined_look(c);
      look.padding_x = 9;
      look.text_size = 11;
      look.hover_border = c.border;
      // A lambda without captures converts to the function pointer that text_button takes. It
      // reads the clock at the press, so the switches start sliding then and not at the time of
      // this draw.
      return text_button(
          "reset-request-settings", "Reset to defaults", look, update,
          [](SelvorApp &a, gui::Window &w) { panels::reset_request_settings(a, w.now()); });
    }
  case shell::request_panel_cookies:
    // clear_all_cookies does nothing on an empty jar, so the button is left out.
    if (in.cookies->empty())
      return std::nullopt;
    return text_button("clear-all-cookies", "Clear all cookies",
                       {.padding_x = 10,
                        .radius = 6,
                        .border = 1,
                        .border_color = c.border_variant,
                        .fill = c.element_background,
                        .text = c.error,
                        .text_size = 11.5f,
                        .hover_fill = c.element_hover},
                       update, [](SelvorApp &a, gui::Window &) { panels::clear_all_cookies(a); });
  default:
    return std::nullopt;
  }
}

gui::AnyElement tab_bar(const panels::PanelsState &panels, const RequestViewInputs &in,
                        gui::Window &window, const ShellColors &c,
                        const shell::ViewUpdate &update) {
  // One reading of the clock serves the hover pill and the underline, so both are drawn for the
  // same moment.
  const gui::Instant now = window.now();
  const auto hover = panels::tab_hover_value(panels.request_tab_hover, now);
  // Another frame is asked for only while the hover is still moving. Asking each time would keep
  // the window redrawing without end.
  if (panels::tab_hover_running(panels.request_tab_hover, now))
    window.request_animation_frame();
  const auto &ind = *in.tab_indicator;
  const auto under = shell::eased_record_value(ind, now, shell::indicator_duration);
  auto counts = panels::request_panel_counts(*in.request, in.cookies->size());
  // Without an open tab the request's own counts are dropped. The cookie count stays, as the jar
  // belongs to the app and not to a tab.
  if (!in.has_tab)
    counts = {0, 0, 0, 0, 0, 0, 0, in.cookies->size()};
  const gui::ScrollHandle &scroll = *in.tabs_scroll;
  auto strip =
      gui::div()
          .id("request-tabs-scroll")
          .accessible({.role = gui::AccessRole::page_tab_list, .name = "Request"})
          .flex_row()
          .items_center()
          .grow()
          .min_w(0)
          .overflow_x_scroll()
          .track_scroll(scroll)
          .relative()
          .on_hover([update](bool hovered, gui::Window &w) {
            // The other half of the tabs' hover handlers, which ignore the pointer leaving.
            if (!hovered)
              update_app(update, w, [&](SelvorApp &a) { panels::leave_request_tabs(a, w.now()); });
          })
          .child(components::tab_hover_pill("request-tab-hover", {hover[0], hover[1], hover[2]},
                                            c.element_hover))
          .child(components::tab_underline("request-tab-underline",
                                           {under[0], under[1], ind.set ? under[2] : 0},
                                           c.text_accent));
  // Selecting a panel scrolls to its button by its place among these children.
  static_assert(shell::request_panel_tabs_first_button == 2);
  // The pill and the underline are children 0 and 1, so tab `i` is child i + 2: Cookies, number 7,
  // is child 9. The assertion above checks the constant and not the children, so a child added
  // before this loop needs the constant changed with it.
  for (std::size_t i = 0; i < panel_labels.size(); ++i)
    strip.child(tab_button(in, i, i == 3 ? 0 : counts[i], c, update, scroll));
  // The row's own left edge, measured outside it so that the tabs stay its third child on.
  auto row_box = gui::div()
                     .relative()
                     .flex_row()
                     .items_center()
                     .grow()
                     .min_w(0)
                     .child(bounds_probe(in.measure,
                                         [](SelvorApp &a, gui::Bounds b) {
                                           // row_box does not scroll, so its left edge holds still
                                           // while the tabs' edges move with the strip.
                                           return panels::record_request_tab_row(a, b.left());
                                         }))
                     .child(std::move(strip));
  // Tabs cut off by a narrow panel are signalled at the edge they are hidden behind.
  for (auto &hint :
       components::scroll_edge_hints("request-tabs-more", scroll, c.background, c.text_muted,
                                     shell::request_panel_tabs_first_button))
    row_box.child(std::move(hint));
  // The row of tabs grows and may shrink to nothing, so in a narrow panel the tabs scroll while
  // the actions and the collection button keep their place.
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
  if (auto actions = action_area(in, panels.panel_width, c, update))
    bar.child(std::move(*actions));
  // Added last and for every panel, so it closes the row whether or not there are actions before
  // it.
  return bar.child(in.collection_button());
}

// A panel's frame; it scrolls its content unless its content scrolls itself.
gui::Div panel_frame(const char *id) {
  // The minimum height of 0 lets the frame shrink to the room under the tab bar. Content taller
  // than that can then scroll in panel_column instead of stretching the page.
  return gui::div().id(id).flex_col().grow().min_h(0).pt(12).pr(20).pb(20).pl(20);
}

gui::Div panel_column(const char *id, float gap) {
  return panel_frame(id).overflow_y_scroll().gap(gap);
}

// ASCII case is ignored, so "get" counts as GET. Any other method passes, DELETE and an empty one
// included.
bool method_may_carry_body(std::string_view method) {
  return !iequals_ascii(method, "GET") && !iequals_ascii(method, "HEAD");
}

// Two 224 px cells and their gap take 468 px; the proxy row is wider so that its placeholder's
// 43 characters of 12.5 px monospace show whole (at 468 px it ended in "sends dir"). In a pane
// narrower than that it shrinks to the pane rather than run under the panel beside it.
constexpr float proxy_row_width = 520;

gui::AnyElement settings_panel(const RequestViewInputs &in, const ShellColors &c) {
  const RequestSettings &s = in.request->settings;
  const RowFields &fields = in.fields;
  // The width limit sets the number of columns: two 224 px cells with a 20 px gap take 468 px, and
  // a third would need 712, which is over 520, so it wraps.
  auto grid =
      gui::div().flex_row().flex_wrap().max_w(proxy_row_width).gap_x(20).gap_y(12).items_start();
  grid.child(in.setting_switch(RequestSettingSwitch::follow_redirects));
  // With redirects off only the row goes. The limit stays in the request and, if it is not the
  // default, still counts in the badge.
  if (s.follow_redirects)
    grid.child(render_number_setting_row("Max redirects", field(FieldKind::SettingsMaxRedirects),
                                         in.max_redirects_text, c, &fields));
  // The cookies switch stands among the request's own, but its flag lives in app.settings, so it
  // adds nothing to the badge and "Reset to defaults" leaves it alone.
  grid.child(render_number_setting_row("Timeout", field(FieldKind::SettingsTimeout),
                                       in.timeout_text, c, &fields, "seconds"))
      .child(in.setting_switch(RequestSettingSwitch::verify_ssl))
      .child(in.setting_switch(RequestSettingSwitch::encode_url))
      .child(in.setting_switch(RequestSettingSwitch::cookies))
      .child(gui::div()
                 .id("request-proxy-row")
                 .w(proxy_row_width)
                 .min_w(0)
                 .flex_row()
                 .items_center()
                 .gap(12)
                 .child(render_field_label("Proxy", c))
                 .child(row_field(&fields, field(FieldKind::SettingsProxyUrl), s.proxy_url,
                                  "http://127.0.0.1:8080 \u2014 empty sends direct", {c.text}, c)
                            .grow()
                            .min_w(0)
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

gui::AnyElement cookies_panel(const RequestViewInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c) {
  auto panel = panel_column("request-cookies-panel", 12);
  // The notice goes above the list, not in its place: stored cookies are still listed, and can
  // still be cleared, while cookies are off.
  if (!in.cookies_enabled)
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
  if (in.cookies->empty())
    return panel.child(
        gui::div()
            .py(24)
            .text_size(12.5f)
            .text_color(c.text_placeholder)
            .child(gui::text(
                "No cookies stored yet \u2014 they show up here once a response sets one.")));
  std::vector<gui::AnyElement> groups;
  // Starts from 0 in each draw rather than running on from the last one; cookie_manager_view takes
  // it by name and fills `groups`, which are then moved into the panel in order.
  std::size_t counter = 0;
  cookie_manager_view(cookies_by_domain(*in.cookies), groups, counter, cookie_clock_now(), c,
                      update);
  for (auto &group : groups)
    panel.child(std::move(group));
  return panel;
}

gui::AnyElement vars_sub_tab(const shell::ViewUpdate &update, std::size_t i, bool selected,
                             bool dot, const ShellColors &c) {
  // The index is part of the id, so the two tabs stay distinct elements.
  return components::sub_tab(gui::ElementId("vars-tab", i), i == 0 ? "Pre" : "Post", selected, dot,
                             c)
      .on_mouse_down(gui::MouseButton::left,
                     [update, i](const gui::MouseDownEvent &, gui::Window &w) {
                       update_app(update, w, [&](SelvorApp &a) { panels::show_vars_tab(a, i); });
                     });
}

gui::AnyElement vars_panel(const RequestViewInputs &in, float panel_width, const ShellColors &c,
                           const shell::ViewUpdate &update) {
  const RequestState &r = *in.request;
  const bool post = in.vars_tab == 1;
  const RowFields &fields = in.fields;
  // The dots tell whether each list holds any rows, so the list not on show still signals its
  // content. Disabled rows count for the dot but not for the badge: one disabled variable gives a
  // dot on Pre and adds nothing to the Vars count.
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
                  .child(vars_sub_tab(update, 0, !post, !r.vars.pre_request.empty(), c))
                  .child(vars_sub_tab(update, 1, post, !r.vars.post_response.empty(), c));
  // The column names describe the rows to assistive tools and have to follow the cells that the
  // rows draw: four for a capture, five for a variable, which also has Secret.
  auto section =
      gui::div()
          .id("vars-section")
          .accessible(
              {.role = gui::AccessRole::table,
               .name = post ? "Captures" : "Variables",
               .columns =
                   post ? std::vector<std::string>{"Enabled", "Name", "Expression", "Delete"}
                        : std::vector<std::string>{"Enabled", "Key", "Value", "Secret", "Delete"}})
          .flex_col()
          .grow()
          .gap(6);
  // Looks at the list on show only, so rows under Pre do not suppress the hint under Post.
  const bool empty = post ? r.vars.post_response.empty() : r.vars.pre_request.empty();
  if (empty)
    section.child(gui::div()
                      .accessible({.role = gui::AccessRole::label})
                      .py(4)
                      .text_size(11.5f)
                      .text_color(c.text_placeholder)
                      .child(gui::text(post ? "Nothing captured yet" : "No variables yet")));
  // Each row is given its place in the list along with its value, so the numbering has to follow
  // the stored order; filtering or sorting here would make `i` point at another row.
  if (post)
    for (std::size_t i = 0; i < r.vars.post_response.size(); ++i)
      section.child(capture_row(in.rows, update, i, r.vars.post_response[i], c, &fields));
  else
    for (std::size_t i = 0; i < r.vars.pre_request.size(); ++i)
      section.child(request_var_row(in.rows, update, i, r.vars.pre_request[i], c, &fields));
  auto panel = panel_column("vars-panel", 12).child(std::move(tabs)).child(std::move(section));
  // Takes over from the tab bar's button, with the same ids, labels and handler: at 700 px it
  // stands here under the rows, at 720 px it is in the bar.
  if (panel_width < compact_width)
    panel.child(render_add_row_button(post ? "add-capture" : "add-request-variable",
                                      post ? "Add capture" : "Add variable", add_vars_row, c,
                                      update));
  return panel;
}

gui::AnyElement panel_host(const panels::PanelsState &panels, const RequestViewInputs &in,
                           gui::Window &window, const ShellColors &c,
                           const shell::ViewUpdate &update) {
  const RequestState &r = *in.request;
  const bool narrow = panels.panel_width < compact_width;
  const input::BulkTable edited = in.bulk_table;
  // Wrapped in a lambda so that the bulk editor is built only in the branch that shows it.
  auto bulk_area = [&] { return render_bulk_edit_area(in.bulk_editor, in.bulk_text, c, update); };
  KvRowsInputs grid{in.tab_id, true, in.rows.show_notes};
  switch (in.panel) {
  case shell::request_panel_params: {
    auto p = panel_column("params-panel", 8);
    const RowFields &fields = in.fields;
    // The "Path" and "Query" headings come only with path parameters. Without them the panel holds
    // a single table and needs no heading to tell two apart.
    if (!r.path_params.empty()) {
      p.child(render_kv_section_header(edited, "Path", std::nullopt, c, update));
      auto paths =
          gui::div()
              .id("path-param-rows")
              .accessible({.role = gui::AccessRole::table,
                           .name = "Path parameters",
                           .columns = in.rows.show_notes
                                          ? std::vector<std::string>{"Name", "Value", "Note"}
                                          : std::vector<std::string>{"Name", "Value"}})
              .flex_col()
              .gap(8)
              .flex_none();
      for (std::size_t i = 0; i < r.path_params.size(); ++i)
        paths.child(path_param_row(in.rows, i, r.path_params[i], c, &fields));
      p.child(std::move(paths))
          .child(render_kv_section_header(edited, "Query", std::nullopt, c, update));
    }
    // Bulk editing replaces the query rows alone; the path rows above stay. Returning here also
    // skips the hint and the compact add button, which belong to the row view.
    if (edited == input::BulkTable::parameters)
      return p.child(bulk_area());
    // The hint is added before the rows and does not replace them: render_kv_rows is called for an
    // empty list too.
    if (r.params.empty())
      p.child(render_panel_hint("No query params yet.", c));
    p.child(render_kv_rows(panels, grid, window, fields, r.params, c, update));
    if (narrow)
      p.child(render_add_row_button("add-param-button", "Add parameter", add_param_row, c, update));
    return p;
  }
  case shell::request_panel_headers: {
    auto p = panel_column("headers-panel", 8);
    const RowFields &fields = in.fields;
    // The bulk text stands in for the whole table, so the hint, the rows and the add button are
    // all skipped.
    if (edited == input::BulkTable::headers)
      return p.child(bulk_area());
    if (r.headers.empty())
      p.child(render_panel_hint("No headers yet.", c));
    // `grid` starts out set for the query table, so this has to be cleared before the shared row
    // drawing is used for headers.
    grid.params = false;
    p.child(render_kv_rows(panels, grid, window, fields, r.headers, c, update));
    if (narrow)
      p.child(
          render_add_row_button("add-header-button", "Add header", add_header_row_here, c, update));
    return p;
  }
  // The notice for GET and HEAD only takes the editor's place; nothing here clears a body that the
  // request already holds.
  case shell::request_panel_body:
    // The Body column stays put: each mode's panel scrolls on its own.
    if (!method_may_carry_body(r.method))
      return panel_frame("body-panel")
          .child(gui::div()
                     .p(16)
                     .text_size(13)
                     .text_color(c.text_placeholder)
                     .accessible({.role = gui::AccessRole::label})
                     .child(gui::text("GET and HEAD requests don't send a body. Switch the method "
                                      "to enable this tab.")));
    return panel_frame("body-panel").child(in.embedded_panel());
  // The caller draws these panels whole, so they get no frame here, while Body above puts the same
  // callback's element inside one.
  case shell::request_panel_auth:
  case shell::request_panel_script:
    return in.embedded_panel();
  case shell::request_panel_vars:
    return vars_panel(in, panels.panel_width, c, update);
  case shell::request_panel_settings:
    return settings_panel(in, c);
  case shell::request_panel_cookies:
    return cookies_panel(in, update, c);
  // A number outside the known panels draws an empty column, which keeps the space under the tab
  // bar filled.
  default:
    return panel_column("request-panel-pending", 8);
  }
}

} // namespace

gui::AnyElement request_view(const panels::PanelsState &panels, const RequestViewInputs &in,
                             gui::Window &window, const ShellColors &c,
                             const shell::ViewUpdate &update) {
  return gui::div()
      .id("request-view")
      .flex_col()
      .grow()
      .min_h(0)
      .bg(c.background)
      .relative()
      // The width probe: the compact layout follows the panel's own width.
      .child(gui::canvas(
                 [measure = in.measure](gui::Bounds b, gui::Window &w) {
                   // `measure` is copied into the closure, which the element keeps after
                   // request_view has returned.
                   measure([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                     // The width noted here serves a later draw: tab_bar and panel_host below read
                     // panels.panel_width as it was before. note_panel_width says whether the
                     // width moved, and only then is a redraw asked for, so a steady width lets
                     // the frames stop.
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
      .child(tab_bar(panels, in, window, c, update))
      .child(panel_host(panels, in, window, c, update));
}

} // namespace selvor::ui
