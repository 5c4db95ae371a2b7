#pragma once

#include "domain/records/release.h"
#include "domain/themes/theme_extension_meta.h"
#include "features/themes/theme_services.h"

#include <functional>
#include <string_view>
#include <vector>

namespace selvor::layout {

// The cards of the Installed filter, in installed order: the installed extensions whose name or
// id holds `query` (trimmed and lower-cased by the caller; empty keeps all). One the gallery
// knows by its exact id is built by `from_gallery`; another keeps only its own id, name and
// version.
std::vector<ExtensionCard> installed_extensions_matching(
    const std::vector<ThemeExtensionMeta> &installed, std::string_view query,
    const std::vector<GalleryExtension> &gallery,
    const std::function<ExtensionCard(const GalleryExtension &)> &from_gallery);

} // namespace selvor::layout
