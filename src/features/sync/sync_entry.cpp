// What the sync views are given, gathered from the app for the callers that hold it.
#include "app/selvor_app.h"
#include "domain/sync/sync_export.h"
#include "features/settings/settings.h"
#include "features/settings/settings_views.h"
#include "features/sync/settings_sync_view.h"

#include <algorithm>

namespace selvor::ui {

gui::AnyElement render_sync_section(RootFrame &f, gui::Window &window) {
  const SelvorApp &app = *f.shell.app;
  SyncSectionInputs in;
  in.subform = shell::current_settings_subform(app);
  if (in.subform && *in.subform < 4)
    return render_sync_settings(f, window, in);
  if (app.services.git_sync)
    in.view = app.services.git_sync->sync_settings_view(app);
  in.folders_stay = std::ranges::any_of(app.collections(), [&](const auto &c) {
    return !c.placeholder && !c.linked_path.empty() &&
           !is_own_collection_folder(app.data_folder, c.linked_path);
  });
  in.interval_minutes = app.git_sync_interval_minutes;
  return render_sync_settings(f, window, in);
}

} // namespace selvor::ui
