#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

namespace selvor::components {

// The 18 px "×" of a switcher row (an environment, a workspace): placeholder text, red on a
// faint red fill under the pointer. The caller adds the press.
gui::Div delete_button(gui::ElementId id, const ShellColors &c);
// The round 26 px delete button of a panel row, red while the "kv-delete" group is hovered.
gui::Div row_delete_button(gui::ElementId id, const ShellColors &c);

} // namespace selvor::components
