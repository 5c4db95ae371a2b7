#pragma once

#include "domain/records/release.h"
#include "domain/themes/theme_extension_meta.h"
#include "features/themes/theme_services.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor {

// One card of the Extensions page: a gallery entry, or an installed extension the gallery
// does not list.
struct ExtensionRow {
  bool listed = false;
  std::optional<std::uint64_t> download_count;
  std::string id;
  std::string name;
  std::vector<std::string> authors;
  // The version the gallery offers.
  std::optional<std::string> version;
  // The installed copy's version; none when not installed.
  std::optional<std::string> installed_version;
  std::optional<std::string> description;
  std::optional<std::string> repository;
  bool operator==(const ExtensionRow &) const = default;
};

// The Extensions tab's gallery: its last listing, the installed extensions and the installs
// under way. Main thread only.
struct GalleryState {
  // Tests and the probe point the gallery elsewhere; none uses the address of the build.
  std::optional<std::string> base_address;
  std::vector<GalleryExtension> listing;
  GalleryLoad status = GalleryLoad::idle;
  std::string failure;
  // Raised by every listing request; only the newest answer applies.
  std::uint64_t generation = 0;
  std::vector<ThemeExtensionMeta> installed;
  std::set<std::string> installing;
};

} // namespace selvor
