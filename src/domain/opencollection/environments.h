#pragma once

#include "base/error.h"
#include "domain/opencollection/collection_folder.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::opencollection {

// One output character per input character: ASCII letters lower-cased, digits kept, every
// other character "-".
std::string id_slug(std::string_view text);

inline constexpr std::string_view link_left_out = "a link: links are not followed and are left out";

// The environments of `environments/` beside opencollection.yml, in path order, each with
// the rows of its ".local.yml" overlay appended as local rows. Files that cannot be read are
// reported in `skipped` and left out, and so are links, never followed: a folder cloned from
// someone else may point out of itself.
std::vector<CollectionEnvironment> read_environments(const std::filesystem::path &collection_folder,
                                                     std::vector<SkippedFile> &skipped);

std::expected<CollectionEnvironment, Error> parse_environment_file(std::string_view text,
                                                                   std::string_view default_name);
std::filesystem::path environment_local_path(const std::filesystem::path &file);
// The name of an environment file that names none: its stem, or "Environment" when the stem is
// empty or not UTF-8. Reading and saving must agree on it, or a save would rename the file.
std::string environment_default_name(std::string_view stem);
bool is_local_overlay_file(const std::filesystem::path &path);
std::string environment_id_for_file(std::string_view collection_id, std::string_view name);
// The ids a folder's reader gives environments of these names, in their order: each the
// name's `environment_id_for_file`, numbered ("-2", "-3") where names slug alike. Which one
// keeps the plain id goes by the names, not by the files read, so that the writer, which knows
// only the names, keys their secrets and the selection as the next read names them.
std::vector<std::string> environment_ids_for_files(std::string_view collection_id,
                                                   const std::vector<CollectionEnvironment> &envs);

// Reads a whole file as UTF-8 text; the error is the system's message.
std::expected<std::string, Error> read_utf8_file(const std::filesystem::path &path);
bool is_valid_utf8(std::string_view text);
inline constexpr std::string_view invalid_utf8_message = "stream did not contain valid UTF-8";

} // namespace selvor::opencollection
