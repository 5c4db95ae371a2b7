#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

namespace selvor::components {

// The dashed "Add ..." pill under a list of rows: a plus and the label in muted text, both
// turning the accent (border at 32%) under the pointer and tinted while held. The caller adds
// the press.
gui::Div add_pill(gui::ElementId id, const char *label, const ShellColors &c);

} // namespace selvor::components
