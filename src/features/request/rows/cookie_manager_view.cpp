/*
 * Draws the cookie jar as one block per domain, each with a header, a "Clear" button and its
 * cookie rows. A running cookie count passes from group to group and numbers the element ids, so
 * they stay distinct across the whole frame. Presses go through `row_press` to the edits in
 * `rows`, which find the cookies again by name, domain and path.
 */
#include "features/request/rows/cookie_manager_view.h"

#include "components/button.h"
#include "components/icon_button.h"
#include "features/request/rows/cookie_rows.h"
#include "features/request/rows/row_press.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::ui {
namespace {

// `k` is the cookie's number in the frame, not in its group; the row, its two text lines and the
// delete button share it under different id names.
gui::AnyElement cookie_row(const Cookie &cookie, std::size_t k, std::uint64_t now_ms,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  const gui::Hsla hover = c.element_hover;
  // The text column grows but may also shrink below its content's width, so a long value is cut
  // with an ellipsis and the delete button keeps its place.
  return gui::div()
      .id(gui::ElementId("cookie-row", k))
      .flex_row()
      .items_center()
      .justify_between()
      .gap(8)
      .py(6)
      .px(8)
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.background)
      .child(gui::div()
                 .flex_col()
                 .gap(2)
                 .grow()
                 .min_w(0)
                 .child(gui::div()
                            .id(gui::ElementId("cookie-main", k))
                            .font_family("JetBrains Mono")
                            .text_size(11.5f)
                            .text_color(c.text)
                            .whitespace_nowrap()
                            .text_ellipsis()
                            .overflow_hidden()
                            .child(gui::text(cookie.name + "=" + cookie.value)))
                 .child(gui::div()
                            .id(gui::ElementId("cookie-detail", k))
                            .text_size(10.5f)
                            .text_color(c.text_placeholder)
                            .whitespace_nowrap()
                            .text_ellipsis()
                            .overflow_hidden()
                            .child(gui::text(rows::cookie_detail_line(cookie, now_ms)))))
      .child(components::icon_button(gui::ElementId("cookie-delete", k), "icons/x.svg",
                                     c.text_placeholder, hover, {20, 11, 4})
                 .on_mouse_down(
                     gui::MouseButton::left,
                     row_press(update, [name = cookie.name, domain = cookie.domain,
                                        path = cookie.path](SelvorApp &a, auto &, gui::Window &) {
                       // The closure owns copies of the three strings and not the cookie, because
                       // the press comes later, when the jar may have changed. All three are
                       // needed, as cookies of one name can exist under several domains or paths.
                       rows::delete_cookie(a, name, domain, path);
                     })));
}

} // namespace

// A caller that builds only some groups must pass the number of cookies in all the groups before
// this one, or ids would repeat or change as the list scrolls.
gui::AnyElement cookie_domain_group(const CookieGroup &group, std::size_t counter_at_start,
                                    std::uint64_t now_ms, const ShellColors &c,
                                    const shell::ViewUpdate &update) {
  const auto &[domain, cookies] = group;
  const gui::Hsla hover = c.element_hover, hover_text = c.text;
  auto element = gui::div().flex_col().flex_none().gap(4);
  // The button's id is the count before the group, which differs between groups as long as none is
  // empty: an empty group would share its number with the next one.
  element.child(
      gui::div()
          .flex_row()
          .items_center()
          .justify_between()
          .gap(8)
          .child(gui::div()
                     .font_family("JetBrains Mono")
                     .font_weight(gui::FontWeight::medium)
                     .text_size(12)
                     .text_color(c.text)
                     .child(gui::text(domain)))
          .child(
              components::button(gui::ElementId("cookie-clear-domain", counter_at_start), "Clear",
                                 {.padding_x = 6,
                                  .padding_y = 2,
                                  .text = c.text_placeholder,
                                  .text_size = 11,
                                  .fixed = false,
                                  .hover_fill = hover,
                                  .hover_text = hover_text})
                  .on_mouse_down(gui::MouseButton::left,
                                 row_press(update, [domain](SelvorApp &a, auto &, gui::Window &) {
                                   // `domain` is copied into the closure, so the press does not
                                   // depend on `group` still existing.
                                   rows::clear_domain_cookies(a, domain);
                                 }))));
  // Incremented before each row: a start of 3 with two cookies numbers them 4 and 5, and the next
  // group starts at 5 with its first cookie as 6.
  std::size_t k = counter_at_start;
  for (const Cookie *cookie : cookies)
    element.child(cookie_row(*cookie, ++k, now_ms, c, update));
  return element;
}

void cookie_manager_view(const std::vector<CookieGroup> &groups, std::vector<gui::AnyElement> &out,
                         std::size_t &counter, std::uint64_t now_ms, const ShellColors &c,
                         const shell::ViewUpdate &update) {
  // Appends to `out` without clearing it and goes on from the caller's `counter`. With groups of 2
  // and 3 cookies and a counter of 0, the groups start at 0 and 2 and the counter ends at 5.
  for (const auto &group : groups) {
    out.push_back(cookie_domain_group(group, counter, now_ms, c, update));
    // Advanced after the group is built and by exactly the number of rows it drew, which keeps the
    // ranges from overlapping.
    counter += group.second.size();
  }
}

} // namespace selvor::ui
