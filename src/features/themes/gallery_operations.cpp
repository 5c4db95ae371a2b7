/*
 * Runs the gallery's work: listing, installing and removing theme extensions, and opening and
 * closing their tab. Slow steps go through one helper that computes on a background thread and
 * applies the result to the app on the main thread, or does both at once when there is no window.
 * `GalleryState` is the shared record: the listing, the installed copies, the running installs and
 * a generation number that tells a current answer from an outdated one. The app and that state are
 * changed on the main thread; workers get copies of what they need.
 */
#include "features/themes/gallery_operations.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "domain/themes/extension_install.h"
#include "features/themes/gallery_requests.h"
#include "features/themes/theme_selector.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "shell/app_menu_rows.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <limits>

namespace selvor::gallery {
namespace {

namespace fs = std::filesystem;

std::string base_of(const GalleryState &g) {
  return g.base_address.value_or(std::string(gallery_base_address()));
}

// The parameters are taken by value because a coroutine keeps them in its frame across the wait;
// references would dangle once the caller returns. The app is held weakly, so pending work doesn't
// keep it alive.
template <class T, class Apply>
gui::Task<void> complete_later(gui::WeakEntity<SelvorApp> weak, gui::Task<T> work, Apply apply) {
  T result = co_await std::move(work);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply(app, std::move(result));
    // Comes after the apply step, so the redraw it asks for sees the new state.
    cx.notify();
  });
}

// The slow part on the background executor and its completion on the main thread; without a
// window both run here, one after the other.
template <class Work, class Apply> void run_in_background(SelvorApp &app, Work work, Apply apply) {
  gui::App *gui_app = app.shell.gui_app;
  // In this branch the completion has already run when the function returns. Callers must
  // therefore set their "running" state before the call, or they would overwrite the finished
  // result.
  if (!gui_app) {
    apply(app, work());
    return;
  }
  // No caller waits for the task, so it is detached to run to its end by itself.
  complete_later(app.shell.self, gui_app->background().spawn(std::move(work)), std::move(apply))
      .detach();
}

void save_profile(SelvorApp &app) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// An index past the end, which includes any index into an empty list, yields the default theme's
// name.
std::string selected_name(const ThemeList &list) {
  if (list.selected < list.entries.size())
    return list.entries[list.selected].name;
  return std::string(default_theme_name);
}

} // namespace

ExtensionRow gallery_extension_row(const std::vector<ThemeExtensionMeta> &installed,
                                   const GalleryExtension &record) {
  ExtensionRow row;
  row.listed = true;
  row.download_count = record.download_count;
  row.id = record.id;
  row.name = record.name;
  row.authors = record.authors;
  row.version = record.version;
  // The gallery's id and the installed folder's name are the same key. Without a match
  // `installed_version` keeps its initial value, and `version` still carries the gallery's
  // version, so a row can hold both for comparison.
  auto copy = std::ranges::find(installed, record.id, &ThemeExtensionMeta::folder_name);
  if (copy != installed.end())
    row.installed_version = copy->version;
  row.description = record.description;
  row.repository = record.repository;
  return row;
}

std::vector<ExtensionRow> extension_rows(const SelvorApp &app, const GalleryState &g) {
  std::vector<ExtensionRow> rows;
  // The gallery's answer is already the search's (the text goes to the server with "filter="):
  // only the installed list, read from disk, is matched here.
  switch (app.layout.extensions_filter) {
  case layout::ExtensionsFilter::all:
    for (const GalleryExtension &record : g.listing)
      rows.push_back(gallery_extension_row(g.installed, record));
    break;
  case layout::ExtensionsFilter::installed: {
    const std::string query =
        shell::field_model_text(app, field(FieldKind::ThemeGallerySearch)).value_or("");
    // Both sides are lowered before comparing, so "NORD" finds "Nord". A query of blanks trims to
    // nothing and lets every installed extension through.
    const std::string q = unicode_lower(trim_unicode(query));
    for (const ThemeExtensionMeta &e : g.installed) {
      if (!q.empty() && !unicode_lower(e.name).contains(q) &&
          !unicode_lower(e.folder_name).contains(q))
        continue;
      // A copy the gallery also lists gets the full row, with authors, description and download
      // count. The others get a bare row from disk, so they can still be shown while the listing
      // is empty or narrowed by a search.
      auto known = std::ranges::find(g.listing, e.folder_name, &GalleryExtension::id);
      if (known != g.listing.end()) {
        rows.push_back(gallery_extension_row(g.installed, *known));
        continue;
      }
      ExtensionRow row;
      row.id = e.folder_name;
      row.name = e.name;
      row.installed_version = e.version;
      rows.push_back(std::move(row));
    }
    break;
  }
  case layout::ExtensionsFilter::not_installed:
    for (const GalleryExtension &record : g.listing)
      if (std::ranges::find(g.installed, record.id, &ThemeExtensionMeta::folder_name) ==
          g.installed.end())
        rows.push_back(gallery_extension_row(g.installed, record));
    break;
  }
  return rows;
}

bool extensions_tab_active(const SelvorApp &app) {
  // Both flags are needed: the tab can stay open while another page is shown.
  return app.shell.tabs.extensions_tab_open && app.shell.tabs.extensions_page_shown;
}

void open_extensions_tab(SelvorApp &app, GalleryState &g, const fs::path &themes_folder) {
  shell::ShellState &s = app.shell;
  if (s.overlays.settings_open)
    shell::toggle_settings(s);
  if (s.overlays.theme_selector_open)
    shell::cancel_theme_selection(app);
  // The slot is chosen just when the tab isn't open yet, so asking again for an open tab shows it
  // without moving it.
  if (!s.tabs.extensions_tab_open) {
    s.tabs.extensions_tab_slot = s.tabs.request_tabs.size();
    // After every runner tab open now.
    s.tabs.extensions_tab_runner_mark = std::numeric_limits<std::uint64_t>::max();
  }
  s.tabs.extensions_tab_open = true;
  // The special pages exclude each other through separate flags, so the others are cleared before
  // this one is set.
  s.tabs.active_runner_id.reset();
  s.tabs.project_diff_page_shown = s.tabs.git_graph_page_shown = false;
  s.tabs.extensions_page_shown = true;
  (void)shell::dismiss_overlays(s);
  shell::scroll_to_active_tab(s);
  // Without a window a first fetch completes inside this call, so the listing may already be
  // filled before the search field takes the focus.
  refresh_gallery(app, g, themes_folder);
  shell::focus_field(s, field(FieldKind::ThemeGallerySearch));
}

void close_extensions_tab(SelvorApp &app) {
  shell::ShellState &s = app.shell;
  if (!s.tabs.extensions_tab_open)
    return;
  // Read before the flags are cleared; afterwards there would be no telling whether the focus has
  // to move.
  const bool was_active = s.tabs.extensions_page_shown;
  s.tabs.extensions_tab_open = false;
  s.tabs.extensions_page_shown = false;
  // The search field goes away with the page, so it must not keep the focus, even when the page
  // was in the background.
  if (s.focus.focused_field.kind == FieldKind::ThemeGallerySearch)
    shell::drop_focus(s);
  // The request tab that stays active takes the focus, not another special page.
  if (was_active)
    shell::focus_active_tab(s);
  shell::scroll_to_active_tab(s);
}

void refresh_gallery(SelvorApp &app, GalleryState &g, const fs::path &themes_folder) {
  g.installed = installed_extensions(themes_folder);
  // Any earlier request has moved the status on from idle, so reopening the tab rereads the disk
  // but keeps the listing, or the failure, it already has.
  if (g.status == GalleryLoad::idle)
    fetch_gallery_listing(app, g);
}

void fetch_gallery_listing(SelvorApp &app, GalleryState &g) {
  // Each request takes a new number and carries it to its completion. If request 4 is still
  // running when request 5 starts, the answer to 4 finds the state at 5 and is dropped, whichever
  // arrives first.
  const std::uint64_t generation = ++g.generation;
  g.failure.clear();
  g.status = GalleryLoad::loading;
  // The text is read here on the calling thread and moved into the worker, which doesn't touch the
  // app.
  std::string query(trim_unicode(
      shell::field_model_text(app, field(FieldKind::ThemeGallerySearch)).value_or("")));
  // The completion refers to `g`, which must outlive the request; the copy of the themes handle is
  // held until then.
  run_in_background(
      app,
      [base = base_of(g), query = std::move(query)] {
        return gallery::fetch_gallery_listing(base, query);
      },
      [generation, keep = app.services.themes,
       &g](SelvorApp &, std::expected<std::vector<GalleryExtension>, Error> result) {
        complete_gallery_listing(g, generation, std::move(result));
      });
}

void complete_gallery_listing(GalleryState &g, std::uint64_t generation,
                              std::expected<std::vector<GalleryExtension>, Error> result) {
  // An outdated answer leaves the status alone too, since it now describes the newer request.
  if (generation != g.generation)
    return;
  if (result) {
    g.listing = std::move(*result);
    g.status = GalleryLoad::loaded;
    g.failure.clear();
  } else {
    // The previous listing is kept, so cards fetched earlier stay available after a failed search.
    g.status = GalleryLoad::failed;
    g.failure = result.error().message;
  }
}

void install_gallery_extension(SelvorApp &app, GalleryState &g, const std::string &id,
                               const fs::path &themes_folder) {
  // A second press while the first install runs does nothing; neither does an id the current
  // listing lacks.
  if (g.installing.contains(id))
    return;
  auto found = std::ranges::find(g.listing, id, &GalleryExtension::id);
  if (found == g.listing.end())
    return;
  // A copy, because a new search can replace the listing while the download is running.
  GalleryExtension record = *found;
  // Marked before the work starts; the completion takes the mark away again.
  g.installing.insert(id);
  set_status(app, "Installing " + record.name + "…");
  auto themes = app.services.themes;
  // Every theme folder, as at start and after an uninstall: the merge then sees the same list a
  // restart would build (the data root's folder alone would be a subset of it).
  std::vector<fs::path> folders = themes ? themes->user_theme_folders() : std::vector<fs::path>{};
  run_in_background(
      app,
      [base = base_of(g), record, themes_folder, themes,
       folders = std::move(folders)]() -> std::expected<InstallResult, Error> {
        // The download has to finish before the theme list is rebuilt, or the list would lack the
        // new family. On failure the rebuild is skipped and the error goes to the completion.
        auto names = download_gallery_extension(base, record, themes_folder);
        if (!names)
          return std::unexpected(names.error());
        InstallResult out;
        out.names = std::move(*names);
        if (themes)
          out.themes = themes->builtin_theme_families(folders);
        return out;
      },
      [record, themes_folder, keep = themes, &g](SelvorApp &a,
                                                 std::expected<InstallResult, Error> result) {
        complete_theme_install(a, g, record, themes_folder, std::move(result));
      });
}

void complete_theme_install(SelvorApp &app, GalleryState &g, const GalleryExtension &record,
                            const fs::path &themes_folder,
                            std::expected<InstallResult, Error> result) {
  // Comes before the error check, so a failed install can be tried again.
  g.installing.erase(record.id);
  if (!result) {
    set_status(app, record.name + ": " + result.error().message, true);
    return;
  }
  // The theme in use stays; a theme of the same name is replaced where it stands.
  merge_theme_entries(app.themes, std::move(result->themes.entries));
  // Read from disk again, so the cards show the version that is there now.
  g.installed = installed_extensions(themes_folder);
  set_status(app, installed_status(record.name, result->names.size()));
  // Each present name once, in the family's order: a family that names a theme twice would
  // otherwise list its one row twice.
  std::vector<std::string> offered;
  // Runs after the merge, so a name counts as present once its theme is in the list. Names A, B, A
  // with B missing leave just A to offer.
  for (const std::string &name : result->names)
    if (find_theme(app.themes, name) && std::ranges::find(offered, name) == offered.end())
      offered.push_back(name);
  // With no present name the selector stays closed, and the status line alone reports the install.
  if (!offered.empty())
    shell::open_theme_selector(app, std::move(offered));
}

void uninstall_gallery_extension(SelvorApp &app, GalleryState &g, const std::string &id,
                                 const fs::path &themes_folder) {
  // The statuses name the extension as the gallery shows it; the id only names its folder.
  auto found = std::ranges::find(g.installed, id, &ThemeExtensionMeta::folder_name);
  // Taken before the removal, because the reread below drops the entry that holds the name.
  const std::string name = found != g.installed.end() ? found->name : id;
  // Runs on the calling thread. On an error the installed list and the themes stay as they were.
  if (auto removed = uninstall_theme_extension(themes_folder, id); !removed) {
    set_status(app, "Couldn't remove " + name + ": " + removed.error().message, true);
    return;
  }
  g.installed = installed_extensions(themes_folder);
  auto themes = app.services.themes;
  std::vector<fs::path> folders = themes ? themes->user_theme_folders() : std::vector<fs::path>{};
  // Set before the check for theme services, so the removal is reported even when there is no
  // theme list to rebuild.
  set_status(app, "Removed " + name);
  if (!themes)
    return;
  run_in_background(
      app,
      [themes, folders = std::move(folders)] { return themes->builtin_theme_families(folders); },
      [](SelvorApp &a, ThemeList list) { complete_theme_list_refresh(a, std::move(list)); });
}

void complete_theme_list_refresh(SelvorApp &app, ThemeList list) {
  // Replacing alone would select One Dark: removing one family must not change the theme in
  // use unless it was one of that family's.
  const std::string before = selected_name(app.themes);
  // The selection is carried over by name, because indexes shift: if the theme in use was at 3 and
  // a removed family held 0 and 1, it is now at 1.
  replace_theme_entries(app.themes, std::move(list.entries));
  if (auto same = find_theme(app.themes, before))
    app.themes.selected = *same;
  else if (auto fallback = find_theme(app.themes, default_theme_name))
    app.themes.selected = *fallback;
  else
    app.themes.selected = 0;
  // Compares names rather than indexes, so a theme that merely moved in the list doesn't cause a
  // save. The profile is written when the theme in use was lost and another took its place.
  if (selected_name(app.themes) != before)
    save_profile(app);
}

} // namespace selvor::gallery
