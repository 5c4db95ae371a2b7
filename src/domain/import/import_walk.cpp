/*
 * Reads members of loosely typed JSON and words the parts of the import report that concern paths,
 * local files and folders nested too deep. The readers answer a missing member or a parent that is
 * no object with null, none or something empty, so importers can chain them without checks.
 * Returned pointers, and references to arrays found, point into the caller's JSON, which must
 * outlive them. Two reports take two steps: first gather the files or count the items, then write
 * one line from the outcome.
 */
#include "domain/import/import_walk.h"

#include "domain/import/bru/bru_blocks.h"
#include "domain/import/import_ops.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

namespace selvor::importing {

// Lenient on purpose and the same for every importer: YAML exports and hand-edited files write
// "yes", "on" or "1" for a flag, and one file must not read differently by which importer
// took it.
std::optional<bool> json_value_bool(const JsonValue &value) {
  switch (value.type()) {
  case JsonValue::Type::boolean:
    return value.as_bool();
  case JsonValue::Type::number:
    // Parsed rather than compared as text, so "0.0" and "-0" are false as well as "0".
    return std::strtod(value.text().c_str(), nullptr) != 0;
  case JsonValue::Type::string: {
    // Trimmed and lowered first, so " Yes " is true. Texts outside the two lists give none: the
    // string "2" is no flag, though the number 2 is true.
    const std::string text = ascii_lower(trim_unicode(value.text()));
    if (text == "true" || text == "yes" || text == "on" || text == "1")
      return true;
    if (text == "false" || text == "no" || text == "off" || text == "0")
      return false;
    return std::nullopt;
  }
  default:
    return std::nullopt;
  }
}

const JsonValue *json_member(const JsonValue &object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

const JsonValue *json_object_path(const JsonValue &object,
                                  std::initializer_list<std::string_view> keys) {
  const JsonValue *at = &object;
  for (const std::string_view key : keys) {
    // A step into something that is no object gives null and ends the walk. With no keys at all
    // the result is `object` itself.
    at = json_member(*at, key);
    if (!at)
      return nullptr;
  }
  return at;
}

std::string json_text_member(const JsonValue &object, std::string_view key) {
  const JsonValue *value = json_member(object, key);
  return value ? json_value_text(*value) : std::string();
}

std::optional<std::uint64_t> json_u64_member(const JsonValue &object, std::string_view key) {
  const JsonValue *value = json_member(object, key);
  if (!value)
    return std::nullopt;
  if (value->type() == JsonValue::Type::number) {
    const std::string &text = value->text();
    std::uint64_t n = 0;
    // The exact route comes first because a double cannot hold every 64-bit integer. The whole
    // text must be used up: "7.0" stops at the point and goes on to the second attempt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error == std::errc() && end == text.data() + text.size())
      return n;
    // "1e3" and "7.0" are integers written another way.
    char *stop = nullptr;
    const double d = std::strtod(text.c_str(), &stop);
    // The range is checked before the cast, as casting a double outside it is undefined. "1e3"
    // gives 1000; "1.5" casts to 1, which differs from 1.5, and gives none, as does "-1".
    if (d >= 0 && d < 18446744073709551616.0 &&
        d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
    return std::nullopt;
  }
  if (value->is_string())
    return bru_unsigned(value->text());
  return std::nullopt;
}

const std::vector<JsonValue> &json_array_member(const JsonValue &object, std::string_view key) {
  // Static so that the returned reference stays valid; all calls without an array share this one
  // empty vector.
  static const std::vector<JsonValue> none;
  const JsonValue *value = json_member(object, key);
  return value && value->is_array() ? value->items() : none;
}

// Unlike json_array_member, this lets the caller tell a missing array (null) from an empty one.
const JsonValue *array_member(const JsonValue &object, std::string_view name) {
  const JsonValue *v = object.is_object() ? object.find(name) : nullptr;
  return v && v->is_array() ? v : nullptr;
}

std::string joined_path(const std::vector<std::string> &path) {
  std::string out;
  for (const std::string &p : path) {
    // The test is on the text so far, not on the position, so empty names at the start leave no
    // separator: "", "A", "B" give "A / B".
    if (!out.empty())
      out += " / ";
    out += p;
  }
  return out;
}

std::string first_few(const std::vector<std::string> &items) {
  constexpr std::size_t shown = 5;
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < shown; ++i) {
    if (i > 0)
      out += "; ";
    out += items[i];
  }
  // Seven items show the first five and then " (+2 more)"; five or fewer get no suffix.
  if (items.size() > shown)
    out += fmt::format(" (+{} more)", items.size() - shown);
  return out;
}

// Notes only files the chosen body mode uses, so a file row left over in a request of another mode
// is passed over. Blank paths are skipped, and entries read "subject (path)".
void note_local_files(const RequestState &request, const std::string &subject,
                      std::vector<std::string> &files) {
  auto note = [&](const std::string &path) {
    if (!is_blank(path))
      files.push_back(subject + " (" + path + ")");
  };
  if (request.body_mode == BodyMode::multipart_form)
    for (const MultipartParam &param : request.multipart_params)
      if (param.kind == MultipartKind::file)
        note(param.value);
  if (request.body_mode == BodyMode::binary_file)
    note(request.binary_file);
  if (request.auth.oauth1_private_key_is_file)
    note(request.auth.oauth1_private_key);
}

void report_local_files(const std::vector<std::string> &files, const std::string &subject,
                        ImportResult &result) {
  if (files.empty())
    return;
  add_warning(result, subject,
              "Requests read files from this computer when sent: " + first_few(files) +
                  " — Selvor asks before reading them");
}

// Returns folders first, then requests, without counting `folder` itself: one request beside a
// subfolder holding two gives {1, 3}. An object that `is_request` rejects counts as a folder.
std::pair<std::uint64_t, std::uint64_t>
count_nested_items(const JsonValue &folder, std::string_view children,
                   const std::function<bool(const JsonValue &)> &is_request) {
  std::uint64_t folders = 0;
  std::uint64_t requests = 0;
  // A stack of its own instead of recursion, so deep nesting in the input does not use up the call
  // stack.
  std::vector<const JsonValue *> stack{&folder};
  while (!stack.empty()) {
    const JsonValue *at = stack.back();
    stack.pop_back();
    for (const JsonValue &item : json_array_member(*at, children)) {
      if (!item.is_object())
        continue;
      if (is_request(item)) {
        ++requests;
      } else {
        ++folders;
        stack.push_back(&item);
      }
    }
  }
  return {folders, requests};
}

void report_too_deep_folder(const std::string &subject, std::uint64_t folders,
                            std::uint64_t requests, ImportResult &result) {
  // Recorded as skipped, not as a warning, so it counts among the items that were left out.
  add_skipped(result, subject,
              fmt::format("Skipped: folder nested deeper than {} levels, with the {} folder(s) and "
                          "{} request(s) inside it",
                          imported_folder_depth_limit, folders, requests));
}

} // namespace selvor::importing
