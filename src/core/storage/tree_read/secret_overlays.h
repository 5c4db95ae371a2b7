#pragma once

#include "domain/persistence/load_failure.h"
#include "domain/records/request_secrets.h"

#include <filesystem>
#include <string_view>

namespace selvor::storage {

// The three machine-local overlays of the profile, key path to value: secret request fields,
// secret variable values and machine-local file paths.
struct SecretOverlayMaps {
  FieldTextMap requests;
  FieldTextMap environments;
  FieldTextMap paths;
  bool operator==(const SecretOverlayMaps &) const = default;
};

// Reads `local/secrets/`; a missing file is an empty map, a broken one a failure and empty.
SecretOverlayMaps read_secret_overlays(const std::filesystem::path &root,
                                       persistence::LoadFailures &failures);

// The entries under "key." with that prefix taken off.
FieldTextMap overlay_subset(const FieldTextMap &overlay, std::string_view key);

} // namespace selvor::storage
