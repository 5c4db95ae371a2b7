#pragma once

#include "gui/core/error.h"

#include <expected>
#include <string_view>

namespace gui {

class AssetSource;
class TextSystem;

// Registers every font file under `prefix` of the asset source, all in one call.
std::expected<void, Error> register_asset_fonts(const AssetSource &assets, TextSystem &text,
                                                std::string_view prefix = "fonts/");

} // namespace gui
