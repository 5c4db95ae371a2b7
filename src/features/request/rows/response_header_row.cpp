#include "features/request/rows/response_header_row.h"

#include "gui/element/div.h"
#include "gui/element/text.h"

#include <string>

namespace selvor::ui {

gui::AnyElement response_header_row(std::string_view name, std::string_view value, gui::Hsla border,
                                    gui::Hsla name_color, gui::Hsla value_color,
                                    std::optional<std::uint32_t> row) {
  const auto cell = [row](std::uint32_t column) {
    return row ? gui::Accessibility{.role = gui::AccessRole::table_cell,
                                    .cell = std::pair{*row, column}}
               : gui::Accessibility{};
  };
  return gui::div()
      .flex_row()
      .gap(10)
      .py(5)
      .text_size(13)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(border)
      .child(gui::div()
                 .accessible(cell(0))
                 .w(180)
                 .flex_none()
                 .text_color(name_color)
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .overflow_hidden()
                 .child(gui::text(std::string(name))))
      // A text squeezed below its words breaks inside them, a letter a line: the value keeps
      // the name's width and the view scrolls sideways instead.
      .child(gui::div()
                 .accessible(cell(1))
                 .min_w(180)
                 .text_color(value_color)
                 .child(gui::text(std::string(value))));
}

} // namespace selvor::ui
