#pragma once

#include "features/git/picker/picker_frame.h"

namespace selvor::ui::git_picker {

// The line the query is typed in; on the Branches tab with the branch filter and its menu.
gui::AnyElement render_picker_query_bar(SelvorApp &app, bool stashes_tab, const PickerContext &cx,
                                        gui::Window &window, gui::Context<SelvorApp> &gcx);

} // namespace selvor::ui::git_picker
