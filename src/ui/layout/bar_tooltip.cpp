#include "ui/layout/bar_tooltip.h"

#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

namespace selvor::ui {

std::function<gui::AnyElement(gui::Window &)> bar_tooltip(std::string icon, std::string title,
                                                          std::optional<std::string> keys,
                                                          const ShellColors &c) {
  return [icon = std::move(icon), title = std::move(title), keys = std::move(keys),
          c](gui::Window &) -> gui::AnyElement {
    auto card = gui::div()
                    .id("bar-tooltip")
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .px(8)
                    .py(4)
                    .rounded(6)
                    .border(1)
                    .border_color(c.border_variant)
                    .bg(c.elevated_surface_background)
                    .text_size(12)
                    .text_color(c.text)
                    .whitespace_nowrap();
    if (!icon.empty())
      card.child(gui::svg(icon).size(12).flex_none().color(c.text_muted));
    card.child(gui::text(title));
    if (keys && !keys->empty())
      card.child(gui::div()
                     .font_family("JetBrains Mono")
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .child(gui::text(*keys)));
    return card;
  };
}

} // namespace selvor::ui
