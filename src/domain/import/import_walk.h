#pragma once

#include "domain/import/import_result.h"
#include "domain/json/value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the importers of formats that link items by id share while they walk them.
namespace selvor::import {

// Folders deeper than this are left out with a report line: ids link them, which no JSON
// depth limit bounds.
inline constexpr std::size_t imported_folder_depth_limit = 32;

// The member when it is an array.
const JsonValue *array_member(const JsonValue &object, std::string_view name);
// Names joined with " / ", as report subjects give a place.
std::string joined_path(const std::vector<std::string> &path);

// The first few names joined with "; ", then how many more.
std::string first_few(const std::vector<std::string> &items);

// A stranger's export can name files on this machine, which sending reads: one line naming
// the first few requests and paths ("W / Upload (/etc/passwd)").
void report_local_files(const std::vector<std::string> &files, const std::string &subject,
                        ImportResult &result);
// The line for a folder left out below the depth limit.
void report_too_deep_folder(const std::string &subject, std::uint64_t folders,
                            std::uint64_t requests, ImportResult &result);

} // namespace selvor::import
