#pragma once

#include "gui/platform/asset_source.h"

#include <map>
#include <string>

namespace gui {

// An asset source over byte spans that live for the whole run (embedded files, or strings a
// test keeps).
class MemoryAssets final : public AssetSource {
public:
  void add(std::string path, std::string_view bytes) { files_[std::move(path)] = bytes; }
  std::optional<std::string_view> load(std::string_view path) const override {
    auto it = files_.find(std::string(path));
    if (it == files_.end())
      return std::nullopt;
    return it->second;
  }
  std::vector<std::string> list(std::string_view prefix) const override {
    std::vector<std::string> out;
    for (auto it = files_.lower_bound(std::string(prefix));
         it != files_.end() && it->first.starts_with(prefix); ++it)
      out.push_back(it->first);
    return out;
  }

private:
  std::map<std::string, std::string_view> files_;
};

} // namespace gui
