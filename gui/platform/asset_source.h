#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// Where the framework finds icons and fonts; installed by the application before the loop.
class AssetSource {
public:
  virtual ~AssetSource() = default;
  // The bytes at `path`; they stay valid for the whole run. Null when there is no such file.
  virtual std::optional<std::string_view> load(std::string_view path) const = 0;
  // Every path that begins with `prefix`, in the order the source keeps them.
  virtual std::vector<std::string> list(std::string_view prefix) const = 0;
};

} // namespace gui
