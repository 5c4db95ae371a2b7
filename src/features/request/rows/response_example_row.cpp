/*
 * Draws one saved response example as a card and decides its two states, open and recently copied.
 * response_example_row asks both questions first, then builds the header and, only for an open
 * card, the request line, headers and body beneath it. It changes no state itself: a header press
 * goes through the update handle to toggle_example_row, and a press on the copy button goes to the
 * caller's handler. Both states are fixed when the row is built, so a change shows only once the
 * row is built again.
 */
#include "features/request/rows/response_example_row.h"

#include "components/icon_button.h"
#include "domain/text/display_labels.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <chrono>
#include <string_view>

namespace selvor::ui {
namespace {

gui::AnyElement mono_line(std::string text, gui::Hsla color) {
  return gui::div()
      .font_family("JetBrains Mono")
      .text_size(12)
      .text_color(color)
      .child(gui::text(std::move(text)));
}

} // namespace

// A stored choice wins over only_one: with 2 stored, only index 2 is open. With nothing stored, a
// lone example starts open, while several all start closed.
bool example_expanded(std::optional<std::size_t> expanded, std::size_t index, bool only_one) {
  return expanded ? *expanded == index : only_one;
}

// The mark belongs to a position, not to the example's content. Copied at 10.0 s, the row still
// counts as recent at 11.9 s and no longer at 12.0 s.
bool example_recently_copied(const CopiedExample &copied, std::size_t index, gui::Instant now) {
  if (!copied || copied->first != index)
    return false;
  // A stamp later than now is answered before the subtraction, so that case never depends on a
  // negative difference.
  return now < copied->second || now - copied->second < std::chrono::seconds(2);
}

gui::AnyElement response_example_row(const rows::RowsState &rows, const shell::ViewUpdate &update,
                                     std::size_t index, const ResponseExample &e, bool only_one,
                                     const CopiedExample &copied, gui::Instant now,
                                     const ShellColors &c, CopyExample copy) {
  const bool open = example_expanded(rows.expanded_example, index, only_one);
  const bool recent = example_recently_copied(copied, index, now);
  const std::string label = example_status_label(e);
  auto header =
      gui::div()
          .id(gui::ElementId("response-example-header", index))
          .flex_row()
          .items_center()
          .gap(8)
          .cursor_pointer()
          .on_mouse_down(gui::MouseButton::left,
                         [update, index, open](const gui::MouseDownEvent &, gui::Window &) {
                           // Passes on the state as drawn: a lone example open by default has no
                           // stored choice, and only `open` tells the toggle to close it. The
                           // lambda captures by reference, so update must run it before returning.
                           update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                             toggle_example_row(a, index, open);
                           });
                         });
  if (!label.empty()) {
    // The muted pair stays for a labelled example whose status is 0 or negative. From 1 to 299 the
    // created tone applies, so 204 and also 101 take it; 302 gets the warning tone and 404 the
    // error tone.
    gui::Hsla tone = c.text_muted, fill = c.elevated_surface_background;
    if (e.status >= 1 && e.status < 300)
      tone = c.created, fill = c.created.with_alpha(0.1f);
    else if (e.status >= 300 && e.status < 400)
      tone = c.warning, fill = c.warning.with_alpha(0.12f);
    else if (e.status >= 400)
      tone = c.error, fill = c.error.with_alpha(0.1f);
    header.child(gui::div()
                     .id(gui::ElementId("response-example-status", index))
                     .font_family("JetBrains Mono")
                     .text_size(10.5f)
                     .font_weight(gui::FontWeight::semibold)
                     .py(1)
                     .px(6)
                     .rounded(6)
                     .flex_none()
                     .text_color(tone)
                     .bg(fill)
                     .child(gui::text(label)));
  }
  const gui::Hsla hover = c.element_hover;
  header.child(gui::div()
                   .id(gui::ElementId("response-example-name", index))
                   .grow()
                   .min_w(0)
                   .text_size(13)
                   .text_color(c.text)
                   .child(gui::text(e.name)));
  header.child(
      components::icon_button(gui::ElementId("response-example-copy", index),
                              recent ? "icons/check.svg" : "icons/copy.svg",
                              recent ? c.text_accent : c.text_muted, hover, {24, 14, 6})
          .tooltip([c](gui::Window &) -> gui::AnyElement {
            // The tooltip is built later than the row, so it holds its own copy of the colours
            // instead of the caller's reference.
            return gui::div()
                .px(8)
                .py(4)
                .rounded(6)
                .bg(c.elevated_surface_background)
                .text_size(12)
                .text_color(c.text)
                .child(gui::text("Copy Response Body"));
          })
          .on_mouse_down(gui::MouseButton::left, [update, index, body = e.body, copy](
                                                     const gui::MouseDownEvent &, gui::Window &w) {
            // The button sits inside the header, whose own listener toggles the row. Without this
            // stop, copying would also open or close the example.
            w.stop_propagation();
            update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { copy(a, cx, w, index, body); });
          }));
  auto row = gui::div()
                 .id(gui::ElementId("response-example-row", index))
                 .flex_col()
                 .gap(8)
                 .py(10)
                 .px(12)
                 .rounded(6)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.element_background)
                 .child(std::move(header));
  // A closed row ends here, so a long body costs nothing until its example is opened.
  if (!open)
    return row;
  if (!e.request_url.empty())
    row.child(mono_line(e.request_method + " " + e.request_url, c.text_placeholder));
  for (const auto &h : e.headers)
    row.child(mono_line(h.name + ": " + h.value, c.text_muted));
  // A line of text per line of the body: the text element draws one paragraph, and a pretty
  // JSON body read as one is no longer pretty.
  auto body = gui::div()
                  .id(gui::ElementId("response-example-body", index))
                  .flex_col()
                  .font_family("JetBrains Mono")
                  .text_size(12)
                  .text_color(c.text);
  // The loop below adds nothing for an empty body, so this text is then the only child.
  if (e.body.empty())
    body.child(gui::text("(empty body)"));
  std::string_view rest = e.body;
  // Splits on line feeds and drops one carriage return before each: "a\r\n\nb" gives "a", a single
  // space and "b". A final line feed adds no extra line, since nothing is left after it.
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // On the last line find returns npos, and substr then takes all that remains.
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // The view points into the example's body, so the text element gets its own string.
    body.child(gui::div().child(gui::text(line.empty() ? std::string(" ") : std::string(line))));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  row.child(std::move(body));
  return row;
}

} // namespace selvor::ui
