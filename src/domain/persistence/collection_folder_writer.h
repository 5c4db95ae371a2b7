#pragma once

#include "domain/persistence/overlay_accumulators.h"
#include "domain/persistence/tree_write_plan.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <filesystem>

namespace selvor::persistence {

// Plans one collection's folder: profile-managed (scope files and environments with the
// system's metadata, the tree in `tree_folder`) or linked (the user's files patched in place,
// environments with their ".local.yml" overrides, stale request files swept). Secret values go
// to the accumulators, never into the files. With `keeps_order`, a linked folder the program
// keeps for the user, each request file's `seq` follows its place, so the order outlives a
// restart.
void write_collection_folder(TreeWritePlan &plan, const LibraryCollection &collection,
                             std::int64_t order, const std::filesystem::path &collection_folder,
                             const std::filesystem::path &tree_folder, bool linked,
                             OverlayAccumulators &overlays, bool keeps_order = false);

// The directory of a folder node: a linked folder read from disk keeps its relative path,
// any other is slug, "--" and id (hashed when unsafe) under its parent.
std::filesystem::path folder_directory(const std::filesystem::path &parent,
                                       const std::filesystem::path &root, const FolderNode &folder,
                                       bool linked);

// Environments of a profile-managed scope: "environments/<slug>--<id>.yml" under `base`.
void write_environment_folder(TreeWritePlan &plan, const std::filesystem::path &base,
                              const std::vector<CollectionEnvironment> &environments,
                              std::string_view prefix, FieldTextMap &variable_secrets);
void write_managed_environment_file(TreeWritePlan &plan, const std::filesystem::path &path,
                                    std::string_view name, std::string_view prefix,
                                    std::string_view id, const std::vector<EnvVar> &rows,
                                    std::int64_t order, FieldTextMap &variable_secrets);

} // namespace selvor::persistence
