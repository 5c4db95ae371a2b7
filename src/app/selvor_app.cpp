/*
 * Draws the main window and carries the writes to its shared collection library. Each render
 * brings derived inputs, queued JSON formatting and parked responses up to date before it builds
 * the tree. Library writers copy a list that a snapshot still shares and raise the generation,
 * which is how cached views notice the change.
 */
#include "app/selvor_app.h"

#include "app/keymap_runtime.h"
#include "app/text_input/derived_inputs.h"
#include "core/startup_trace.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/response_parking.h"
#include "shell/root_view.h"

namespace selvor {

gui::AnyElement SelvorApp::render(gui::Window &window, gui::Context<SelvorApp> &cx) {
  sync_derived_inputs(*this);
  send::drain_json_prettify_queue(*this, cx.app());
  send::upkeep_parked_responses(*this, cx.app());
  auto root = render_root_view(*this, window, cx);
  // One SelvorApp per process, so its flag is the process's; the mark follows the first tree,
  // the moment the first frame can be drawn.
  if (!first_frame_drawn) {
    first_frame_drawn = true;
    startup_trace_mark("first frame");
  }
  return root;
}

std::vector<LibraryCollection> &collections_mut(SelvorApp &app) {
  if (app.library.use_count() > 1)
    app.library = std::make_shared<std::vector<LibraryCollection>>(*app.library);
  ++app.library_generation;
  return *app.library;
}

void replace_library(SelvorApp &app, std::vector<LibraryCollection> collections) {
  app.library = std::make_shared<std::vector<LibraryCollection>>(std::move(collections));
  ++app.library_generation;
}

std::vector<LibraryCollection> &collections_mut_for(SelvorApp &app, std::string_view id) {
  auto &log = app.library_edits;
  // Must be compared before collections_mut, which raises the generation and may replace the list.
  // With both at 7, the log follows to 8; if a plain write came between, it stays behind and the
  // next save compares everything.
  const bool known =
      log.library_at == app.library.get() && log.generation == app.library_generation;
  auto &library = collections_mut(app);
  if (known) {
    log.ids.emplace(id);
    log.generation = app.library_generation;
    log.library_at = app.library.get();
  }
  return library;
}

void set_status(SelvorApp &app, std::string message, bool is_error) {
  app.status_message = std::move(message);
  app.status_is_error = is_error;
}

} // namespace selvor
