/*
 * Builds the request page as one element tree: a bar with the method menu, the URL field and the
 * Send or Cancel button, over a column with the request panels, the divider and the response.
 * request_page calls the small builders above it and places the panes that the caller draws
 * through request_view and response_view. A press goes back through page_update, which runs an
 * action on the app and redraws. The split's measured height takes the other route, through
 * in.measure.
 */
#include "features/request/panels/request_page.h"

#include "features/request/panels/page_actions.h"
#include "features/request/panels/request_panes.h"
#include "features/request/rows/option_rows.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/dropdown.h"

#include <array>
#include <utility>

namespace selvor::ui {
namespace {

// `t` is not clamped: 0 gives `a` and 1 gives `b`, each as rounded to 8 bits a channel.
gui::Hsla mix(gui::Hsla a, gui::Hsla b, float t) {
  // Each of red, green, blue and alpha moves `t` of the way.
  std::uint32_t x = a.to_rgba(), y = b.to_rgba();
  // The bytes become floats from 0 to 1. With a channel at 64 in `a` and 128 in `b`, a `t` of 0.5
  // gives 96 / 255, about 0.376.
  auto ch = [&](int shift) {
    float p = static_cast<float>((x >> shift) & 0xff), q = static_cast<float>((y >> shift) & 0xff);
    return (p + (q - p) * t) / 255.f;
  };
  // The packed colour holds red in its top byte and alpha in its lowest, hence the falling shifts.
  return gui::Hsla::from_rgba(ch(24), ch(16), ch(8), ch(0));
}

// Runs `act` on the app and redraws the window at once.
template <class F> void page_update(const shell::ViewUpdate &update, gui::Window &w, F act) {
  update([&](SelvorApp &a, gui::Context<SelvorApp> &) { act(a); });
  w.refresh();
}

gui::AnyElement method_selector(const rows::RowsState &rows, const RequestPageInputs &in,
                                const ShellColors &c, const shell::ViewUpdate &update) {
  const bool open = in.method_menu_open;
  DropdownPalette p;
  // The full method colour marks the label and the open or hovered state; the faint one below is
  // for the closed border and the hover fill.
  p.label = p.border_open = p.chevron_open = p.hover_border = method_color(in.method, c);
  p.border_closed = p.hover_background = method_faint_color(in.method, c);
  p.min_width = 92;
  p.height = 30;
  p.font_size = 13;
  // The handler copies `update`, as it runs after this function has returned.
  auto button = dropdown_button("method-selector", open, p, in.method, c, [update](gui::Window &w) {
    page_update(update, w, panels::toggle_method_menu);
  });
  button.flex_none();
  // The card is built only while the menu is open, with one row for each entry of request_methods.
  if (open) {
    auto card = dropdown_menu_card(c, 36);
    for (std::size_t i = 0; i < request_methods.size(); ++i)
      card.child(method_option_row(rows, in.method, update, i, request_methods[i], c));
    button.child(gui::deferred(std::move(card)));
  }
  return button;
}

gui::AnyElement url_field(const RequestPageInputs &in, const ShellColors &c,
                          const shell::ViewUpdate &update) {
  TemplateFieldOptions options;
  options.layout = TemplateFieldLayout::Standalone;
  options.label = "URL";
  // Growing from a minimum width of 0 lets the field take the spare room and still shrink below
  // its text, so a long URL does not push Send out of the bar.
  return render_template_field(in.url_field, update, field(FieldKind::Url), in.url, url_placeholder,
                               options, c)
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

// One button serves both states. `sending` picks its id, name, colours and label, but the press
// calls send_or_cancel_request either way, which gets the app and not the `sending` drawn here.
gui::AnyElement send_button(bool sending, const ShellColors &c, bool compact,
                            const shell::ViewUpdate &update) {
  gui::Hsla fill = sending ? c.text_placeholder : c.text_accent;
  // While sending, a press moves the fill 14% of the way to the text colour: a channel at 100 with
  // text at 200 becomes 114.
  gui::Hsla pressed = sending ? mix(c.text_placeholder, c.text, 0.14f) : c.border_focused;
  auto button = gui::div()
                    .id(sending ? "cancel-button" : "send-button")
                    .accessible({.role = gui::AccessRole::push_button,
                                 .name = sending ? "Cancel" : "Send",
                                 .action = sending ? "" : "selvor::SendRequest"})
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
                                   [update](const gui::MouseDownEvent &, gui::Window &w) {
                                     // Keeps the press from also reaching what lies around the
                                     // button.
                                     w.stop_propagation();
                                     page_update(update, w, panels::send_or_cancel_request);
                                   });
  // At 34 px there is room for an icon alone, so Cancel gets its cross here; the wide Cancel is a
  // bare label.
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
gui::AnyElement split_measure(const shell::ViewUpdate &measure) {
  // The probe lies over its parent in absolute position, so it has the parent's full height
  // without taking room from the panes.
  return shell::bounds_probe(measure,
                             [](SelvorApp &a, gui::Bounds b) {
                               return panels::record_response_split(a, b.size.height);
                             })
      .absolute()
      .top(0)
      .left(0)
      .size_full();
}

gui::AnyElement split_divider(bool dragging, const ShellColors &c,
                              const shell::ViewUpdate &update) {
  // The line is 1 px tall but hard to hit, so a 4 px strip lies over it. Starting at -1.5 px it
  // reaches 1.5 px past the line above and below.
  gui::Hsla line = dragging ? c.border_focused : c.border;
  auto strip = gui::div()
                   .id("main-split-divider-grab")
                   .absolute()
                   .h(4)
                   .top(-1.5f)
                   .left(0)
                   .right(0)
                   .cursor(gui::CursorStyle::row_resize)
                   .on_mouse_down(gui::MouseButton::left, [update](const gui::MouseDownEvent &e,
                                                                   gui::Window &w) {
                     w.stop_propagation();
                     // A double click arrives as two presses: the first passes false for the
                     // middle argument, the second, with a click_count of 2, passes true.
                     page_update(update, w, [&](SelvorApp &a) {
                       panels::press_response_split(a, e.click_count >= 2, e.position.y);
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

gui::AnyElement request_page(const rows::RowsState &rows, const RequestPageInputs &in,
                             const ShellColors &c, const shell::ViewUpdate &update) {
  // Strictly below the limit: at 379 px the side padding is 8 and the button 34 px wide, at 380 px
  // they are 16 and 78.
  const bool compact = in.main_width < compact_request_bar_below;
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
                 .child(method_selector(rows, in, c, update));
  auto url_area = gui::div()
                      .id("url-area")
                      .flex_row()
                      .relative()
                      .items_center()
                      .grow()
                      .min_w(0)
                      .child(url_field(in, c, update));
  // Calling an empty std::function throws, so it is tested first; a callback that returns none
  // adds no popup.
  if (in.url_completions)
    if (auto popup = in.url_completions())
      url_area.child(std::move(*popup));
  bar.child(std::move(url_area));
  bar.child(send_button(in.sending, c, compact, update));

  // request_view has to be called before response_view, the order RequestPageInputs promises the
  // caller. The probe sits in this column, so the height it records covers both panes and the
  // divider.
  auto inner = gui::div()
                   .id("main-split-inner")
                   .flex_col()
                   .relative()
                   .grow()
                   .min_w(0)
                   .min_h(0)
                   .child(split_measure(in.measure))
                   .child(request_panels_pane(in.request_view(), in.heights.request));
  // A hidden response is not drawn at all: response_view is not called, and there is no divider to
  // drag.
  if (!in.response_hidden) {
    inner.child(split_divider(in.split_dragging, c, update));
    inner.child(in.response_view(in.heights.response));
  }
  // The nested columns repeat a minimum height of 0. Without it a column would not shrink below
  // its content, and a tall panel would overflow the page instead of scrolling.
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
