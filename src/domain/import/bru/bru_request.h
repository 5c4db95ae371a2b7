#pragma once

#include "domain/import/bru/bru_blocks.h"
#include "domain/json/value.h"

#include <string_view>

// Request files and auth blocks of .bru text as items of the Bruno JSON export, so that a
// folder on disk and an exported file import through one reader.
namespace selvor::importing {

// The auth object for a mode (already trimmed): {"mode": ...} and the scheme's members.
JsonValue bru_auth_to_json(const BruBlocks &blocks, std::string_view mode);

// One request file as an export item; `fallback_name` names it when its meta has no name.
JsonValue bru_request_to_json(std::string_view fallback_name, std::string_view text);

} // namespace selvor::importing
