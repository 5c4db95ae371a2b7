#pragma once

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// A press on candidate `index` (in the full list) of the open template popup: it becomes the
// selected one and is accepted. Nothing when the popup has closed meanwhile.
void select_template_suggestion(SelvorApp &app, std::size_t index);

} // namespace selvor::rows
