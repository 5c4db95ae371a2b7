#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <string_view>

namespace selvor::components {

// One tab of a sub-tab strip (the Script and Vars panels): label, then a dot when the tab has
// content; the current tab on the accent-tinted fill. The caller adds the press.
gui::Div sub_tab(gui::ElementId id, std::string_view label, bool current, bool dot,
                 const ShellColors &c);

} // namespace selvor::components
