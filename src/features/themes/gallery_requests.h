#pragma once

#include "base/error.h"
#include "domain/records/release.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::gallery {

// The theme gallery's address, set when the program is built; empty when none is.
std::string_view gallery_base_address();

// One GET to the gallery, 30 s at most, only over https (plain http only to this machine, for
// tests), redirects included: the body of a 2xx answer, or the text for the user.
std::expected<std::string, Error> gallery_get(const std::string &url, std::size_t max_body);

// The listing, filtered by the trimmed query when it is not empty.
std::expected<std::vector<GalleryExtension>, Error> fetch_gallery_listing(std::string_view base,
                                                                          std::string_view query);

// Downloads the extension and installs its theme files; the names of its themes.
std::expected<std::vector<std::string>, Error>
download_gallery_extension(std::string_view base, const GalleryExtension &record,
                           const std::filesystem::path &themes_folder);

// "Installed Nord (2 themes)".
std::string installed_status(const std::string &name, std::size_t themes);

} // namespace selvor::gallery
