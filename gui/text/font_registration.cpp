/*
 * Collects the assets under a prefix and hands them to the text system together; one that does not
 * load is skipped, and having none left is an error.
 */
#include "gui/text/font_registration.h"

#include "gui/platform/asset_source.h"
#include "gui/text/text_system.h"

#include <vector>

namespace gui {

std::expected<void, Error> register_asset_fonts(const AssetSource &assets, TextSystem &text,
                                                std::string_view prefix) {
  // Views only: the bytes stay with the asset source.
  std::vector<std::string_view> fonts;
  for (auto &path : assets.list(prefix))
    if (auto bytes = assets.load(path))
      fonts.push_back(*bytes);
  if (fonts.empty())
    return std::unexpected(Error{"No fonts were found under " + std::string(prefix) + "."});
  return text.add_fonts(fonts);
}

} // namespace gui
