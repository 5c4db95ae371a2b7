#include "domain/import/import_walk.h"

#include <fmt/format.h>

namespace selvor::import {

const JsonValue *array_member(const JsonValue &object, std::string_view name) {
  const JsonValue *v = object.is_object() ? object.find(name) : nullptr;
  return v && v->is_array() ? v : nullptr;
}

std::string joined_path(const std::vector<std::string> &path) {
  std::string out;
  for (const std::string &p : path) {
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
  if (items.size() > shown)
    out += fmt::format(" (+{} more)", items.size() - shown);
  return out;
}

void report_local_files(const std::vector<std::string> &files, const std::string &subject,
                        ImportResult &result) {
  if (files.empty())
    return;
  add_warning(result, subject,
              "Requests read files from this computer when sent: " + first_few(files) +
                  " — Selvor asks before reading them");
}

void report_too_deep_folder(const std::string &subject, std::uint64_t folders,
                            std::uint64_t requests, ImportResult &result) {
  add_skipped(result, subject,
              fmt::format("Skipped: folder nested deeper than {} levels, with the {} folder(s) and "
                          "{} request(s) inside it",
                          imported_folder_depth_limit, folders, requests));
}

} // namespace selvor::import
