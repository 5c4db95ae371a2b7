#pragma once

#include "base/error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::platform {

// One item of this user's keyring (the Secret Service of the session bus on Linux): found by
// its schema name and attributes, shown under its label, holding one secret text.
struct KeyringItem {
  std::string schema;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The item's secret; none when the keyring holds no such item; an error, in the system's
// words, when no keyring answers (no session bus, no Secret Service, a locked keyring that
// stays locked) within a few seconds.
std::expected<std::optional<std::string>, Error> find_keyring_secret(const KeyringItem &item);

// Stores the secret in the default keyring, replacing the item's earlier secret.
std::expected<void, Error> store_keyring_secret(const KeyringItem &item, std::string_view label,
                                                std::string_view secret);

} // namespace selvor::platform
