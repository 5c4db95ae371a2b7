#pragma once

#include "base/error.h"
#include "features/themes/gallery_state.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::gallery {

// What an install hands back to the main thread: the family's theme names and the rebuilt list.
struct InstallResult {
  std::vector<std::string> names;
  ThemeList themes;
};

// The row of a gallery record, with the installed version of the first installed copy of it.
ExtensionRow gallery_extension_row(const std::vector<ThemeExtensionMeta> &installed,
                                   const GalleryExtension &record);
// The cards under the tab's filter and search text, in order.
std::vector<ExtensionRow> extension_rows(const SelvorApp &app, const GalleryState &g);

// Closes the settings page and the selector, opens the tab after the open tabs, reads the
// installed extensions, fetches the gallery the first time, focuses the search field.
void open_extensions_tab(SelvorApp &app, GalleryState &g,
                         const std::filesystem::path &themes_folder);
// Closes the tab; when it was the active one, the tab now active gets the focus.
void close_extensions_tab(SelvorApp &app);
bool extensions_tab_active(const SelvorApp &app);

// Reads the installed extensions again; fetches the listing when none was asked for yet.
void refresh_gallery(SelvorApp &app, GalleryState &g, const std::filesystem::path &themes_folder);
// Asks the gallery for the trimmed search text; only the newest answer is applied.
void fetch_gallery_listing(SelvorApp &app, GalleryState &g);
void install_gallery_extension(SelvorApp &app, GalleryState &g, const std::string &id,
                               const std::filesystem::path &themes_folder);
void uninstall_gallery_extension(SelvorApp &app, GalleryState &g, const std::string &id,
                                 const std::filesystem::path &themes_folder);

// The completions, on the main thread.
void complete_gallery_listing(GalleryState &g, std::uint64_t generation,
                              std::expected<std::vector<GalleryExtension>, Error> result);
void complete_theme_install(SelvorApp &app, GalleryState &g, const GalleryExtension &record,
                            const std::filesystem::path &themes_folder,
                            std::expected<InstallResult, Error> result);
void complete_theme_list_refresh(SelvorApp &app, ThemeList list);

} // namespace selvor::gallery
