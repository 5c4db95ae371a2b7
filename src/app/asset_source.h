#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/platform/asset_source.h"

namespace selvor {

// The program's own files as the UI framework asks for them: the 120 icons, then the nine
// keymap documents, in a fixed order.

// The file's bytes, borrowed from the program; none for any other path (exact match).
std::optional<std::string_view> load_asset(std::string_view path);

// The paths that begin with the prefix, in table order; all 129 for an empty prefix.
std::vector<std::string> list_assets(std::string_view prefix);

// The framework's asset source, served from the table above.
class EmbeddedAssetSource final : public gui::AssetSource {
public:
  std::optional<std::string_view> load(std::string_view path) const override {
    return load_asset(path);
  }
  std::vector<std::string> list(std::string_view prefix) const override {
    return list_assets(prefix);
  }
};

} // namespace selvor
