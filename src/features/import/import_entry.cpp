// The import's dialogs and its sources page read from the app: each gathers what its narrow
// view takes and calls it.
#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "features/import/import_dialogs.h"
#include "features/import/import_dialogs_view.h"
#include "features/import/import_page_state.h"
#include "features/import/import_scans.h"
#include "features/import/import_sources.h"
#include "features/import/import_sources_view.h"
#include "shell/attach_shell.h"

namespace selvor::ui {

// Returns an empty element when the shell has no app or onboarding gives no report, so the caller
// needs no test of its own.
gui::AnyElement render_import_report(RootFrame &f, gui::Window &) {
  const SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  const auto report = app->services.onboarding->import_report(*app);
  if (!report)
    return {};
  // Holds the weak handle because a tab is pressed after this frame is done; if the app entity is
  // gone by then, the press has no effect.
  shell::ViewUpdate tab_update = [weak = f.shell.self](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      // The shell is attached before the change runs, and notify comes last so that the redraw
      // sees the new filter.
      attach_shell(a, cx);
      fn(a, cx);
      cx.notify();
    });
  };
  return render_import_report_card(*report, f.shell.import_report_filter, f.colors, f.update,
                                   tab_update);
}

gui::AnyElement render_yaak_key_prompt(RootFrame &f, gui::Window &) {
  const SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  return render_yaak_key_card(f, app->services.onboarding->yaak_import_choice(*app));
}

gui::AnyElement render_import_sources_page(RootFrame &f, const SelvorApp &app) {
  ImportSourcesInputs in{.shown = app.shell.settings_import_source.value_or(0),
                         .scans = app.import_scans,
                         .page = import_page_state(app),
                         .operation_pending = false,
                         .importable_bruno = {},
                         .bruno_linked = {}};
  // Source numbers from 4 up count as 0 for the decisions below, which then ask for neither the
  // pending operation nor the Bruno lists.
  const std::uint8_t shown = in.shown < 4 ? in.shown : 0;
  if (in.page && shown != 0)
    in.operation_pending = collection_operation_pending(app);
  if (in.page && shown == 1) {
    in.importable_bruno = selectable_bruno_indices(app, 4);
    const auto &entries = app.import_scans.bruno.entries;
    // Runs parallel to the entries, so place i means the same in both. An entry of a kind above 1
    // stays false without the library being asked.
    in.bruno_linked.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      in.bruno_linked[i] =
          entries[i].kind <= 1 && app.services.onboarding &&
          app.services.onboarding->library_has_collection_path(app, entries[i].path);
  }
  return render_import_sources(in, f.colors, f.update);
}

} // namespace selvor::ui
