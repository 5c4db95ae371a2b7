#pragma once

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// A press on candidate `index` (in the full list) of the open template popup: it becomes the
// selected one and is accepted. Nothing when the popup has closed meanwhile.
void select_template_suggestion(SelvorApp &app, std::size_t index);
// A press on row `position` of the script completion popup: it becomes the selected one and
// is inserted into the focused script field. Nothing once the popup has closed.
void pick_script_completion(SelvorApp &app, std::size_t position);

} // namespace selvor::rows
