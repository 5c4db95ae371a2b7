#pragma once

#include "gui/element/element.h"
#include "gui/geometry/color.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace selvor::ui {

// One response header line: the name in a 180 px column cut with "…", then the value; given its
// row, the two are cells of a table to a reader.
gui::AnyElement response_header_row(std::string_view name, std::string_view value, gui::Hsla border,
                                    gui::Hsla name_color, gui::Hsla value_color,
                                    std::optional<std::uint32_t> row = std::nullopt);

} // namespace selvor::ui
