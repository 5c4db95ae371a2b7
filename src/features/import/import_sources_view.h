#pragma once

#include "features/import/import_page_state.h"
#include "features/import/import_scans.h"
#include "gui/element/element.h"
#include "shell/root_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the Import Data section shows, gathered from the app by its caller.
struct ImportSourcesInputs {
  // The source whose tab is chosen (0 Postman, 1 Bruno, 2 Yaak, 3 Insomnia).
  std::uint8_t shown = 0;
  const ImportScans &scans;
  // None while no import service keeps the page: only the tabs show.
  const ImportPageState *page = nullptr;
  // An import or a link is under way: the Yaak, Insomnia and Bruno buttons wait.
  bool operation_pending = false;
  // The Bruno folders that can still be linked or imported, and by position those the library
  // has linked already.
  std::vector<std::size_t> importable_bruno;
  std::vector<bool> bruno_linked;
};

// The settings page's Import Data section: a tab per other client with its scan button, and
// below it what that client's last scan found, to tick and bring over.
gui::AnyElement render_import_sources(const ImportSourcesInputs &in, const ShellColors &c,
                                      const ShellUpdate &update);
// The same, its inputs gathered from the app.
gui::AnyElement render_import_sources_page(RootFrame &f, const SelvorApp &app);

// The check box of the import lists; the caller attaches the press.
gui::AnyElement import_item_checkbox(bool checked, bool partial, const ShellColors &c);

} // namespace selvor::ui
