#pragma once

#include "base/error.h"
#include "domain/records/release.h"
#include "domain/themes/extension_archive.h"
#include "domain/themes/theme_extension_meta.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor {

// The "extension.meta" text: name, version and the theme names, each on one line.
std::string extension_meta_text(const std::string &name, const std::string &version,
                                const std::vector<std::string> &themes);

// Checks the theme files, writes them with "extension.meta" into a fresh folder beside the
// extension's and renames it into place, so that a failure leaves what was installed before
// as it was. The names of the themes installed, file by file.
std::expected<std::vector<std::string>, Error>
install_theme_extension(const std::filesystem::path &themes_folder, const GalleryExtension &record,
                        const std::vector<ExtensionThemeFile> &files);

// Removes the extension's folder; one that is not there counts as removed.
std::expected<void, Error> uninstall_theme_extension(const std::filesystem::path &themes_folder,
                                                     std::string_view id);

// A listing answer: an array of extensions, or an object holding it under "data".
std::expected<std::vector<GalleryExtension>, Error> read_gallery_listing(std::string_view text);

// The installed extensions of the data root's theme folder, in listing order.
std::vector<ThemeExtensionMeta> installed_extensions(const std::filesystem::path &themes_folder);

} // namespace selvor
