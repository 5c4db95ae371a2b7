#pragma once

#include "gui/element/element.h"
#include "gui/geometry/color.h"

#include <string>
#include <vector>

namespace selvor::ui {

// One single-line 12 px text per label, at most 360 px wide, cut with "…" when it does not
// fit (ids drag-preview-label-N).
std::vector<gui::AnyElement> drag_preview_labels(const std::vector<std::string> &labels,
                                                 gui::Hsla color);

} // namespace selvor::ui
