#pragma once

#include "domain/import/import_result.h"
#include "domain/import/import_rows.h"
#include "domain/json/value.h"
#include "domain/records/request.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What every importer shares while it walks a foreign document: lenient member readers (an
// absent member and one of an unexpected type read alike), report subjects, the folder depth
// limit and the report of local files.
namespace selvor::importing {

// true/false, a number (non-zero is true), or a text "true", "yes", "on", "1", "false", "no",
// "off", "0" (trimmed, any case); none otherwise.
std::optional<bool> json_value_bool(const JsonValue &value);
// The member as the importers show text; empty when absent.
std::string json_text_member(const JsonValue &object, std::string_view key);
// A non-negative integer number, or a text of digits with one optional "+".
std::optional<std::uint64_t> json_u64_member(const JsonValue &object, std::string_view key);
// The member's elements; none when it is absent or not an array.
const std::vector<JsonValue> &json_array_member(const JsonValue &object, std::string_view key);
// The member when the value is an object holding it, else none.
const JsonValue *json_member(const JsonValue &object, std::string_view key);
// The object at a path of members, each step an object; none when a step is missing.
const JsonValue *json_object_path(const JsonValue &object,
                                  std::initializer_list<std::string_view> keys);
// The member when it is an array.
const JsonValue *array_member(const JsonValue &object, std::string_view name);

// Folders deeper than this are left out with a report line: ids link them, which no JSON
// depth limit bounds.
inline constexpr std::size_t imported_folder_depth_limit = 32;

// Names joined with " / ", as report subjects give a place.
std::string joined_path(const std::vector<std::string> &path);

// The first few names joined with "; ", then how many more.
std::string first_few(const std::vector<std::string> &items);

// Adds "subject (path)" for each local file the request reads when sent: multipart file rows,
// a binary body, the OAuth 1.0 key file.
void note_local_files(const RequestState &request, const std::string &subject,
                      std::vector<std::string> &files);
// A stranger's export can name files on this machine, which sending reads: one line naming
// the first few requests and paths ("W / Upload (/etc/passwd)").
void report_local_files(const std::vector<std::string> &files, const std::string &subject,
                        ImportResult &result);
// The folders and requests inside a folder left out, counted without recursion: `children`
// names the member holding a folder's items, `is_request` tells a request from a folder.
std::pair<std::uint64_t, std::uint64_t>
count_nested_items(const JsonValue &folder, std::string_view children,
                   const std::function<bool(const JsonValue &)> &is_request);
// The line for a folder left out below the depth limit.
void report_too_deep_folder(const std::string &subject, std::uint64_t folders,
                            std::uint64_t requests, ImportResult &result);

} // namespace selvor::importing
