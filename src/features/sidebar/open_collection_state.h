#pragma once

#include "gui/element/scroll_handle.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::sidebar {

enum class OpenPhase : std::uint8_t { scanning, preparing, adding };

// A folder being opened: from the chosen folder until its collections are in the library.
struct OpenCollectionFlow {
  std::string display_name;
  // The chosen folder while scanning, the one found collection folder after that.
  std::filesystem::path folder;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t generation = 0;
  OpenPhase phase = OpenPhase::scanning;
};

struct CollectionCandidate {
  std::string path;
  std::optional<std::string> name;
  bool operator==(const CollectionCandidate &) const = default;
};

// The choice among several collection folders found under the chosen folder.
struct OpenCollectionSelection {
  // Canonical, like the candidates' paths, so that rows show paths relative to it.
  std::filesystem::path root;
  std::vector<CollectionCandidate> candidates;
  std::vector<std::string> unreadable;
  std::vector<bool> selected;
  gui::ScrollHandle scroll;
  std::uint64_t generation = 0;
};

} // namespace selvor::sidebar
