#pragma once

#include "base/error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading a pasted curl command line into the parts of an HTTP request. Nothing is read from
// files or the network: a data value naming a file stays text.
namespace selvor::curl {

struct CurlHeader {
  std::string name;
  std::string value;

  bool operator==(const CurlHeader &) const = default;
};

struct CurlFormField {
  bool is_file = false;
  std::string name;
  // For a file field, the path without its leading "@".
  std::string value;

  bool operator==(const CurlFormField &) const = default;
};

struct CurlBasicAuth {
  std::string user;
  std::string password;

  bool operator==(const CurlBasicAuth &) const = default;
};

struct CurlCommand {
  std::string method;
  std::string url;
  std::vector<CurlHeader> headers;
  std::vector<CurlFormField> form_fields;
  std::optional<std::string> body;
  std::optional<std::string> query;
  std::optional<CurlBasicAuth> basic_auth;
  bool json_body = false;
  // Data values that curl reads from a file ("-d @file"), kept in the data as written.
  std::vector<std::string> data_files;
  // Options read past without effect on the request (-k, -o, --compressed), each once, in
  // command order: a paste names them rather than drop them unsaid.
  std::vector<std::string> not_carried;

  bool operator==(const CurlCommand &) const = default;
};

// A command pasted over several lines as one line: shell line continuations become spaces.
std::string join_continued_lines(std::string_view text);

// The command, or one message for the user.
std::expected<CurlCommand, Error> parse_curl_command(std::string_view text);

} // namespace selvor::curl
