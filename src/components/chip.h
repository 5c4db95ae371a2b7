#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"
#include "gui/style/text_style.h"

#include <optional>
#include <string>

namespace selvor::components {

// How a chip looks: a short rounded label that picks a filter or shows a state. A chosen
// chip carries its fill; the others show the hover fill while the pointer is over them.
struct ChipLook {
  std::optional<float> height = 24; // none: the vertical padding sizes it
  float padding_x = 10;
  float padding_y = 0;
  float gap = 0;
  float radius = 4;
  float text_size = 11.5f;
  float border = 0;
  gui::Hsla border_color = gui::transparent_black();
  std::optional<gui::FontWeight> weight = {};
  gui::Hsla text = gui::transparent_black();
  std::optional<gui::Hsla> fill = {};
  std::optional<gui::Hsla> hover_fill = {}; // only while there is no fill
  bool live = true;                         // the pointing hand; the caller adds the press
  bool fixed = false;                       // keeps its size in a crowded row
};

// The chips that pick one of a few (an import report's kinds, a body mode): the chosen one in
// the accent on the background tinted 10 % towards it, the others muted.
ChipLook choice_chip_look(bool chosen, const ShellColors &c);

// A chip with its label and, when given, a count in the code font after it.
gui::Div chip(gui::ElementId id, std::string label, const ChipLook &look,
              std::optional<std::string> count = std::nullopt);

} // namespace selvor::components
