#pragma once

#include "domain/records/library_collection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names and paths of new requests and folders in a collection folder. Nothing here touches
// the disk.
namespace selvor::opencollection {

// ASCII letters lower-cased and digits kept; runs of anything else become one "-"; no "-" at
// either end. May be empty.
std::string slugify(std::string_view text);
// Method and the last two path segments of the URL, slugified; never empty.
std::string request_file_slug(const RequestState &request);
std::string automatic_request_name(const RequestState &request);

// A path for a new folder or request file beside `existing` (relative paths). A name given by
// the user never leaves the parent folder and never takes a name the reader skips or reserves
// (a leading ".", "environments", "folder.yml", "opencollection.yml", "*.local.yml", ...).
std::string unique_folder_path(std::string_view parent_key, std::string_view wanted,
                               const std::vector<std::string> &existing);
std::string unique_request_file_path(std::string_view parent_key, std::string_view wanted_stem,
                                     const std::vector<std::string> &existing);

// The name the user gave a request, trimmed; nothing when its name is an automatic one.
std::optional<std::string> explicit_request_name(const RequestItem &item);

} // namespace selvor::opencollection
