#pragma once

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::signing {

struct AwsCredentials {
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;
};

// The shared credentials file, then the config file, read afresh on every call.
std::expected<AwsCredentials, Error> load_aws_profile(std::string_view profile_name);

// The path in environment variable `variable` when set and not empty, else
// ~/.aws/<file_name> (HOME, or USERPROFILE when HOME is not set).
std::optional<std::filesystem::path> aws_file_path(const char *variable,
                                                   std::string_view file_name);

std::optional<AwsCredentials> parse_aws_profile(std::string_view text, std::string_view profile,
                                                bool config_file);

} // namespace selvor::signing
