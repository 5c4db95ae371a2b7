#pragma once

#include "domain/persistence/tree_write_plan.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace selvor::persistence {

// The system's metadata of a request file kept in the data folder.
struct RequestFileMeta {
  std::optional<std::int64_t> order;
  // "collection_request", "history" or "favorite".
  std::string kind;
  std::string id;
  // Saved at, or for the history sent at; milliseconds since the Unix epoch.
  std::uint64_t time_ms = 0;
  std::optional<std::string> request_id;
  std::optional<std::string> response_id;
  // A linked file of a folder the program keeps for the user: its `seq` follows `order`.
  bool keeps_order = false;
};

// Plans the YAML file of one saved request. Linked files are rendered over their current text
// and get no metadata; files of the data folder carry `extensions.selvor`. A request that
// cannot be rendered plans nothing.
void write_request_file(TreeWritePlan &plan, const std::filesystem::path &path,
                        const std::string &name, const AuthState &base_auth,
                        const RequestFileMeta &meta, bool linked, const RequestState &request,
                        ScriptSyntax unstated_syntax = ScriptSyntax::scrivel,
                        const std::filesystem::path *moved_from = nullptr,
                        std::optional<std::size_t> collection_sequence_offset = std::nullopt);

// A linked request read from disk ("oc-" + relative path) goes back to its path under the
// tree root; any other lies in `parent` as slug, "--", id and ".yml", or the hashed id when the
// id is not a safe file name.
std::filesystem::path request_file_path(const std::filesystem::path &parent,
                                        const std::filesystem::path &root, const RequestItem &item,
                                        bool linked);

// A linked request's save stamp is its file's modification time, to the millisecond: the
// stamp as a file time, and a file time as a stamp (0 before the Unix epoch).
std::filesystem::file_time_type file_time_of_stamp(std::uint64_t ms);
std::uint64_t stamp_of_file_time(std::filesystem::file_time_type time);

} // namespace selvor::persistence
