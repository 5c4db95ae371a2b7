#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvor {

// The answer of the maker's own release service.
struct SelectedRelease {
  std::string url;
  std::string version;

  bool operator==(const SelectedRelease &) const = default;
};

struct GithubAsset {
  std::string name;
  std::string browser_download_url;

  bool operator==(const GithubAsset &) const = default;
};

struct GithubRelease {
  std::string tag_name;
  std::vector<GithubAsset> assets;

  bool operator==(const GithubRelease &) const = default;
};

// The release feed's answer: the first shape that fits.
using ReleaseResponse = std::variant<SelectedRelease, GithubRelease, std::vector<GithubRelease>>;

struct GalleryExtension {
  std::string id;
  std::string name;
  std::string version;
  std::optional<std::string> description;
  std::vector<std::string> authors;
  std::optional<std::string> repository;
  std::uint64_t download_count = 0;

  bool operator==(const GalleryExtension &) const = default;
};

// The theme gallery's listing.
struct Listing {
  std::vector<GalleryExtension> data;

  bool operator==(const Listing &) const = default;
};

} // namespace selvor
