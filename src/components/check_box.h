#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace selvor::components {

// Unticked boxes and input fields: the background 8 % of the way towards the text colour.
gui::Hsla field_fill(const ShellColors &c);

// The 16 px check box of a row: accent when on (1), blended while `on` is between 0 and 1;
// `icon_always` keeps the tick in the layout at opacity 0 when off; `tick` is its size;
// `tick_on_fill` draws the tick in the unticked fill instead of the background.
gui::Div check_box(gui::ElementId id, float on, const ShellColors &c, bool icon_always = false,
                   float tick = 11, bool tick_on_fill = false);

// A row's check box draws no text: a reader hears it by its row's key, or by its place among
// the rows ("Row 3", `index` 2) while the key is blank.
std::string row_box_name(std::string_view key, std::size_t index);

} // namespace selvor::components
