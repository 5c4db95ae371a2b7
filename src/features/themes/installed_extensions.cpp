/*
 * Filters the installed extensions by a case-insensitive search and makes one card for each match,
 * tying it to the gallery's listing through its folder name.
 */
#include "features/themes/installed_extensions.h"

#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"

#include <algorithm>

namespace selvor::layout {

std::vector<ExtensionCard> installed_extensions_matching(
    const std::vector<ThemeExtensionMeta> &installed, std::string_view query,
    const std::vector<GalleryExtension> &gallery,
    const std::function<ExtensionCard(const GalleryExtension &)> &from_gallery) {
  // The page's search text as typed is taken too.
  const std::string q = unicode_lower(trim_unicode(query));
  std::vector<ExtensionCard> out;
  for (const ThemeExtensionMeta &e : installed) {
    // An entry is dropped only when both names miss the query: "nord" keeps the folder
    // "nord-theme" whatever its display name.
    if (!q.empty() && !unicode_lower(e.name).contains(q) &&
        !unicode_lower(e.folder_name).contains(q))
      continue;
    // The folder name serves as the gallery id here, compared with its case, unlike the search
    // above.
    auto known = std::ranges::find(gallery, e.folder_name, &GalleryExtension::id);
    if (known != gallery.end()) {
      out.push_back(from_gallery(*known));
      continue;
    }
    ExtensionCard card;
    card.id = e.folder_name;
    card.name = e.name;
    card.version = e.version;
    card.installed = true;
    out.push_back(std::move(card));
  }
  return out;
}

} // namespace selvor::layout
