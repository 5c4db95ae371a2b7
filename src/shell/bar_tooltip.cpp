/*
 * Makes the tooltips of the bars. Two functions return builders that own their strings and colours
 * and make a new card on each call, so one builder can serve repeated showings. Both start from
 * the same card, and the lower lines of the multi-line form come from the helper that is also
 * exposed for single stack lines.
 */
#include "shell/bar_tooltip.h"

#include "components/tooltip_card.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::ui {
namespace {

// Text in the card does not wrap, so a long title widens the card instead of adding a line.
gui::Div tooltip_card(const char *id, const ShellColors &c) {
  return components::tooltip_card(c.elevated_surface_background, c.border_variant)
      .id(id)
      .whitespace_nowrap();
}

} // namespace

std::function<gui::AnyElement(gui::Window &)> bar_tooltip(std::string icon, std::string title,
                                                          std::optional<std::string> keys,
                                                          const ShellColors &c) {
  // The strings are moved in and the colours copied, because the builder can run after this call
  // has returned and the reference `c` may be gone by then.
  return [icon = std::move(icon), title = std::move(title), keys = std::move(keys),
          c](gui::Window &) -> gui::AnyElement {
    auto card = tooltip_card("bar-tooltip", c).flex_row().items_center().gap(6).text_color(c.text);
    if (!icon.empty())
      card.child(gui::svg(icon).size(12).flex_none().color(c.text_muted));
    card.child(gui::text(title));
    // A missing and an empty key label are treated alike, so no empty box takes up a gap after the
    // title.
    if (keys && !keys->empty())
      card.child(gui::div()
                     .font_family("JetBrains Mono")
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .child(gui::text(*keys)));
    return card;
  };
}

std::function<gui::AnyElement(gui::Window &)> lines_tooltip(std::vector<std::string> lines,
                                                            const ShellColors &c) {
  return [lines = std::move(lines), c](gui::Window &) -> gui::AnyElement {
    auto card = tooltip_card("lines-tooltip", c).flex_col().gap(2);
    // The title below reads lines[0], which an empty list does not have; the result is then a card
    // without text.
    if (lines.empty())
      return card;
    // The title takes id index 0 and each later line its own index, so three lines get 0, 1 and 2
    // and no two share an id.
    card.child(gui::div()
                   .id(gui::ElementId("tooltip-line", 0))
                   .text_color(c.text)
                   .child(gui::text(lines[0])));
    // The lines under the title, all in one colour.
    for (std::size_t i = 1; i < lines.size(); ++i)
      card.child(stack_tooltip_line(lines[i], c.text_muted).id(gui::ElementId("tooltip-line", i)));
    return card;
  };
}

gui::Div stack_tooltip_line(std::string line, gui::Hsla color) {
  return gui::div().text_size(12).text_color(color).child(gui::text(std::move(line)));
}

std::vector<gui::AnyElement> stack_tooltip_lines(const std::vector<std::string> &lines,
                                                 gui::Hsla color) {
  std::vector<gui::AnyElement> out;
  out.reserve(lines.size());
  for (const auto &l : lines)
    out.push_back(stack_tooltip_line(l, color));
  return out;
}

} // namespace selvor::ui
