#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The settings page's Import Data section: a tab per other client with its scan button, and
// below it what that client's last scan found, to tick and bring over.
gui::AnyElement render_import_sources_page(RootFrame &f, const SelvorApp &app);

// The check box of the import lists; the caller attaches the press.
gui::AnyElement import_item_checkbox(bool checked, bool partial, const ShellColors &c);

} // namespace selvor::ui
