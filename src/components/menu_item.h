#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"
#include "gui/style/text_style.h"

#include <optional>
#include <string>

namespace selvor::components {

// How a row of a pop-up menu or of a drop-down list looks.
struct MenuItemLook {
  float height = 28;
  float padding_x = 8;
  float text_size = 12.5f;
  std::optional<gui::FontWeight> weight = {};
  bool code_font = false; // the label in the code font (methods, languages)
  gui::Hsla text = gui::transparent_black();
  std::optional<gui::Hsla> fill = {}; // the chosen row's
  bool cut_label = true;              // a long label ends in an ellipsis
  bool hover_fill = true;             // `element.hover` under the pointer, over `fill` too
};

// The look of a pop-up menu's row: 28 px, the label in the text colour.
MenuItemLook popup_item_look(const ShellColors &c);

// One row of a menu: its label, and the key binding's text at the right end when it has one.
// It shows the pointing hand and the hover fill; the caller adds the press.
gui::Div menu_item(gui::ElementId id, std::string label, const MenuItemLook &look,
                   const ShellColors &c, const std::optional<std::string> &shortcut = {});

} // namespace selvor::components
