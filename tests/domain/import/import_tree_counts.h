/*
 * Small helpers for reading the collection trees that importers return. The two counters recurse
 * through folder children and treat a node that is not a folder as a request. All functions are
 * inline, so several test files can include the header.
 */
#pragma once

#include "domain/json/reader.h"
#include "domain/records/library_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the importers' tests count in the trees they get.
namespace import_test {

// A parse error is recorded and an empty value returned, so later checks run on that.
inline selvor::JsonValue json(std::string_view text) {
  auto v = selvor::parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : selvor::JsonValue();
}

// Counts folders at every depth: a folder within a folder gives 2.
inline std::size_t folder_count(const std::vector<selvor::CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<selvor::FolderNode>(&node))
      n += 1 + folder_count(folder->children);
  return n;
}

// Folders add their contents but not themselves.
inline std::size_t request_count(const std::vector<selvor::CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<selvor::FolderNode>(&node))
      n += request_count(folder->children);
    else
      ++n;
  return n;
}

// Looks at the given level only. A bad index or a folder at that place throws, and the reference
// lives no longer than `nodes`.
inline const selvor::RequestItem &request_at(const std::vector<selvor::CollectionNode> &nodes,
                                             std::size_t i) {
  return std::get<selvor::RequestItem>(nodes.at(i));
}

// The names of a collection's environments, in order.
inline std::vector<std::string> environment_names(const selvor::LibraryCollection &collection) {
  std::vector<std::string> out;
  out.reserve(collection.environments.size());
  for (const selvor::CollectionEnvironment &e : collection.environments)
    out.push_back(e.name);
  return out;
}

} // namespace import_test
