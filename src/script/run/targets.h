#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// A request of the collection a script may name.
struct RequestCandidate {
  std::string id;
  std::string name;
  // Folder names from the outermost.
  std::vector<std::string> folder_path;
  // The path of its file from the collection's root, suffix dropped; empty when it has none.
  std::string file = {};
};

// The request a script's text names: an id, a name (current folder first) or a folder path,
// possibly relative and possibly with a file suffix.
std::optional<std::size_t> resolve_request_target(const std::vector<RequestCandidate> &candidates,
                                                  const std::vector<std::string> &current_folder,
                                                  std::string_view target);
// The request a Bruno script names by its file: a path from the collection's root, read as the
// Bruno runner joins it to the root ("./", "/", "." and ".." as in a file system path), with or
// without the ".bru" suffix, letter case exact.
std::optional<std::size_t> match_request_file(const std::vector<RequestCandidate> &candidates,
                                              std::string_view target);
std::optional<std::size_t> match_request_path(const std::vector<RequestCandidate> &candidates,
                                              const std::vector<std::string> &base,
                                              const std::vector<std::string> &segments);

} // namespace selvor::script
