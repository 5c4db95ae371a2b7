#pragma once

#include "domain/json/value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings files of a .bru collection folder ("collection.bru", "folder.bru") and its
// environment files, as the parts of a Bruno JSON export they stand for.
namespace selvor::importing {

// A file that could not be read: its path as display text and why.
struct BruFileWarning {
  std::string subject;
  std::string message;
  bool operator==(const BruFileWarning &) const = default;
};

// The "root" object of a folder or collection file; none when there is no such regular file
// (nothing reported) or it cannot be read as UTF-8 text (one warning).
std::optional<JsonValue> read_bru_folder_file(const std::filesystem::path &path,
                                              std::vector<BruFileWarning> &warnings);
// The root object of a folder or collection file's text.
JsonValue bru_folder_root_json(std::string_view text);

JsonValue bru_environment_to_json(std::string_view name, std::string_view text);

} // namespace selvor::importing
