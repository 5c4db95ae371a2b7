#include "domain/signing/aws_profiles.h"

#include "base/read_file.h"
#include "domain/signing/text.h"
#include "platform/environment.h"

#include <fstream>
#include <sstream>

namespace selvor::signing {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

std::optional<std::filesystem::path> aws_file_path(const char *variable,
                                                   std::string_view file_name) {
  if (auto v = platform::environment_value(variable))
    return std::filesystem::path(*v);
  // USERPROFILE stands in only for a HOME that is not set: a HOME set empty names no folder.
  const auto home =
      platform::environment_value(platform::environment_is_set("HOME") ? "HOME" : "USERPROFILE");
  if (!home)
    return std::nullopt;
  return std::filesystem::path(*home) / ".aws" / std::string(file_name);
}

std::optional<AwsCredentials> parse_aws_profile(std::string_view text, std::string_view profile,
                                                bool config_file) {
  AwsCredentials found;
  bool in_wanted = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    line = trim_ascii(line);
    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string_view name = trim_ascii(line.substr(1, line.size() - 2));
      if (config_file && name.size() > 7 && name.substr(0, 7) == "profile" && is_space(name[7]))
        name = trim_ascii(name.substr(8));
      in_wanted = name == profile;
      continue;
    }
    if (!in_wanted)
      continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    std::string key = ascii_lower(trim_ascii(line.substr(0, eq)));
    std::string value(trim_ascii(line.substr(eq + 1)));
    if (key == "aws_access_key_id")
      found.access_key_id = value;
    else if (key == "aws_secret_access_key")
      found.secret_access_key = value;
    else if (key == "aws_session_token" || key == "aws_security_token")
      found.session_token = value;
  }
  if (found.access_key_id.empty() || found.secret_access_key.empty())
    return std::nullopt;
  return found;
}

std::expected<AwsCredentials, Error> load_aws_profile(std::string_view profile_name) {
  std::string_view name = trim_ascii(profile_name);
  auto credentials_path = aws_file_path("AWS_SHARED_CREDENTIALS_FILE", "credentials");
  if (credentials_path)
    if (auto text = whole_file_if_readable(*credentials_path))
      if (auto found = parse_aws_profile(*text, name, false))
        return *found;
  if (auto config_path = aws_file_path("AWS_CONFIG_FILE", "config"))
    if (auto text = whole_file_if_readable(*config_path))
      if (auto found = parse_aws_profile(*text, name, true))
        return *found;
  return std::unexpected("AWS profile \"" + std::string(name) + "\" has no access keys in " +
                         (credentials_path ? credentials_path->string() : "~/.aws/credentials"));
}

} // namespace selvor::signing
