#pragma once

#include "domain/import/import_file.h"
#include "domain/import/import_walk.h"
#include "domain/import/yaak/yaak_crypto.h"

#include <optional>

namespace selvor::importing {

// How far the key that came with an import was checked against the workspace's challenge.
struct YaakKeyGiven {
  YaakWorkspaceKey key{};
  // `unchecked`: the challenge did not decode, so the key is used as it is and the report
  // says it could not be checked.
  YaakKeyCheck check = YaakKeyCheck::opens;
};

// A Yaak export, with the workspace key the user gave, if any.
ImportAnswer import_yaak_export_with_key(const JsonValue &document,
                                         const std::optional<YaakKeyGiven> &key);

inline constexpr std::size_t yaak_folder_depth_limit = imported_folder_depth_limit;

} // namespace selvor::importing
