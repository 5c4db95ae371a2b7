#include "features/request/panels/request_page.h"

#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/text_input/app_text_input.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/request_panes.h"
#include "features/request/panels/request_view.h"
#include "features/request/panels/response_view.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/template_field.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/app_handle.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/panel_widths.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"

#include <array>

namespace selvor::ui {
namespace {

gui::Hsla mix(gui::Hsla a, gui::Hsla b, float t) {
  // Each of red, green, blue and alpha moves `t` of the way.
  std::uint32_t x = a.to_rgba(), y = b.to_rgba();
  auto ch = [&](int shift) {
    float p = static_cast<float>((x >> shift) & 0xff), q = static_cast<float>((y >> shift) & 0xff);
    return (p + (q - p) * t) / 255.f;
  };
  return gui::Hsla::from_rgba(ch(24), ch(16), ch(8), ch(0));
}

gui::AnyElement method_selector(const SelvorApp &app, const AppHandle &weak,
                                const std::string &method, const ShellColors &c) {
  const bool open = app.shell.menus.method_menu_open;
  DropdownPalette p;
  p.label = p.border_open = p.chevron_open = p.hover_border = method_color(method, c);
  p.border_closed = p.hover_background = method_faint_color(method, c);
  p.min_width = 92;
  p.height = 30;
  p.font_size = 13;
  auto button = dropdown_button("method-selector", open, p, method, c, [weak](gui::Window &w) {
    with_app(weak, w, [](SelvorApp &a, auto &) { shell::toggle_method_menu(a.shell); });
  });
  button.flex_none();
  if (open) {
    auto card = dropdown_menu_card(c, 36);
    for (std::size_t i = 0; i < request_methods.size(); ++i)
      card.child(method_option_row(app, weak, i, request_methods[i], c));
    button.child(gui::deferred(std::move(card)));
  }
  return button;
}

gui::AnyElement url_field(SelvorApp &app, gui::Context<SelvorApp> &cx, const std::string &url,
                          const ShellColors &c) {
  TemplateFieldOptions options;
  options.layout = TemplateFieldLayout::Standalone;
  return render_template_field(app, cx, field(FieldKind::Url), url, url_placeholder, options, c)
      .id("url-field")
      .grow()
      .min_w(0)
      .h(30)
      .font_family("JetBrains Mono")
      .text_size(12.5f);
}

// Below this main-area width the request bar gives its room to the URL: Send and Cancel keep
// only their icons and the bar's padding halves.
constexpr float compact_request_bar_below = 380;

gui::AnyElement send_button(const SelvorApp &app, const AppHandle &weak, const ShellColors &c,
                            bool compact) {
  const bool sending = app.services.requests->is_active_tab_sending(app);
  gui::Hsla fill = sending ? c.text_placeholder : c.text_accent;
  gui::Hsla pressed = sending ? mix(c.text_placeholder, c.text, 0.14f) : c.border_focused;
  auto button = gui::div()
                    .id(sending ? "cancel-button" : "send-button")
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .gap(6)
                    .w(compact ? 34 : 78)
                    .h(30)
                    .flex_none()
                    .rounded(6)
                    .text_size(12.5f)
                    .font_weight(gui::FontWeight::semibold)
                    .cursor_pointer()
                    .bg(fill)
                    .text_color(c.background)
                    .hover([=](gui::Style &s) { s.background = gui::Fill::solid(pressed); })
                    .active([=](gui::Style &s) { s.background = gui::Fill::solid(pressed); })
                    .on_mouse_down(gui::MouseButton::left,
                                   on_left_press(weak, [](SelvorApp &a, auto &, gui::Window &) {
                                     // Decided at press time: a send in flight is cancelled.
                                     if (a.services.requests->is_active_tab_sending(a))
                                       a.services.requests->cancel_active_request(a);
                                     else
                                       a.services.requests->send_request(a);
                                   }));
  if (compact) {
    button.child(gui::svg(sending ? "icons/x.svg" : "icons/send.svg")
                     .size(14)
                     .flex_none()
                     .color(c.background));
    return button;
  }
  if (!sending)
    button.child(gui::svg("icons/send.svg").size(14).flex_none().color(c.background));
  button.child(gui::text(sending ? "Cancel" : "Send"));
  return button;
}

// Hands the split's measured height to the layout state; redraws when it changed.
gui::AnyElement split_measure(const AppHandle &weak) {
  return gui::canvas(
             [weak](gui::Bounds b, gui::Window &w) {
               bool changed = false;
               (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                 changed = layout::measure_response_split(a.layout, b.size.height);
               });
               if (changed)
                 w.refresh();
             },
             [](gui::Bounds, gui::Window &) {})
      .absolute()
      .top(0)
      .left(0)
      .size_full();
}

gui::AnyElement split_divider(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  const bool dragging =
      app.layout.panel_drag && app.layout.panel_drag->kind == layout::PanelDragKind::response_split;
  gui::Hsla line = dragging ? c.border_focused : c.border;
  auto strip = gui::div()
                   .id("main-split-divider-grab")
                   .absolute()
                   .h(4)
                   .top(-1.5f)
                   .left(0)
                   .right(0)
                   .cursor(gui::CursorStyle::row_resize)
                   .on_mouse_down(gui::MouseButton::left, [weak](const gui::MouseDownEvent &e,
                                                                 gui::Window &w) {
                     w.stop_propagation();
                     with_app(weak, w, [&](SelvorApp &a, auto &) {
                       if (e.click_count >= 2) {
                         layout::reset_response_split(a.layout);
                         a.services.storage->save_profile_tree(a);
                       } else {
                         layout::start_panel_drag(a.layout, layout::PanelDragKind::response_split,
                                                  e.position.y);
                       }
                     });
                   });
  return gui::div()
      .id("main-split-divider")
      .relative()
      .h(1)
      .w_full()
      .flex_none()
      .bg(line)
      .child(std::move(strip));
}

} // namespace

gui::AnyElement render_request_page(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  const std::string method = tab.request.method;
  const std::string url = tab.request.url;

  const bool compact = layout::main_area_width(app.layout) < compact_request_bar_below;
  auto bar = gui::div()
                 .id("request-bar")
                 .flex_row()
                 .relative()
                 .items_center()
                 .py(12)
                 .px(compact ? 8 : 16)
                 .gap(8)
                 .flex_none()
                 .border(gui::layout::Edges{0, 0, 1, 0})
                 .border_color(c.border_variant)
                 .child(method_selector(app, weak, method, c))
                 .child(with_completions(gui::div()
                                             .id("url-area")
                                             .flex_row()
                                             .relative()
                                             .items_center()
                                             .grow()
                                             .min_w(0)
                                             .child(url_field(app, cx, url, c)),
                                         app, weak, field(FieldKind::Url), c))
                 .child(send_button(app, weak, c, compact));

  const layout::SplitHeights heights = layout::split_heights(app.layout);
  auto inner =
      gui::div()
          .id("main-split-inner")
          .flex_col()
          .relative()
          .grow()
          .min_w(0)
          .min_h(0)
          .child(split_measure(weak))
          .child(request_panels_pane(render_request_view(app, window, cx, c), heights.request));
  if (!app.layout.response_hidden) {
    inner.child(split_divider(app, weak, c));
    inner.child(
        render_response_view(app, window, cx, c, gui::layout::Length::px(heights.response)));
  }
  auto split = gui::div()
                   .id("main-split")
                   .flex_col()
                   .grow()
                   .min_w(0)
                   .min_h(0)
                   .child(request_view_pane())
                   .child(std::move(inner));
  return gui::div()
      .id("main")
      .flex_col()
      .grow()
      .min_w(0)
      .min_h(0)
      .child(std::move(bar))
      .child(std::move(split));
}

} // namespace selvor::ui
