/*
 * Shows a collection's linked folder in the file manager and reports the outcome in the status.
 * With a gui app the launch runs on the background executor and finish_reveal awaits it; without
 * one it runs directly on the caller's thread.
 */
#include "app/storage/linked_commands.h"

#include "app/selvor_app.h"
#include "gui/exec/background_executor.h"
#include "platform/reveal.h"

namespace selvor::storage {

namespace {

void report_reveal(SelvorApp &app, bool launched) {
  if (launched)
    set_status(app, "Revealed collection in file manager");
  else
    set_status(app, "Could not open file manager", true);
}

// The parameters are taken by value so that they live in the coroutine while it is suspended.
gui::Task<void> finish_reveal(gui::WeakEntity<SelvorApp> weak, gui::Task<bool> launch) {
  const bool launched = co_await launch;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    report_reveal(app, launched);
    cx.notify();
  });
}

} // namespace

void reveal_collection_folder(SelvorApp &app, const std::string &collection_id) {
  std::string folder;
  for (const auto &c : app.collections())
    if (c.id == collection_id)
      folder = c.linked_path;
  // Covers both an unknown id and a collection that is not linked.
  if (folder.empty()) {
    set_status(app, "Collection folder not found", true);
    return;
  }
  gui::App *cx = app.shell.gui_app;
  if (!cx) {
    report_reveal(app, platform::reveal_in_file_manager(folder));
    return;
  }
  // The file manager can take seconds to answer; the window keeps drawing meanwhile.
  auto launch =
      cx->background().spawn([folder] { return platform::reveal_in_file_manager(folder); });
  finish_reveal(app.shell.self, std::move(launch)).detach();
}

} // namespace selvor::storage
