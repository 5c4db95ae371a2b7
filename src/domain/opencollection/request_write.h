#pragma once

#include "base/error.h"
#include "domain/records/request.h"
#include "domain/url/request_url.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvor::opencollection {

struct RequestFileInput {
  std::string name;
  // The file name without its extension: a file without a usable `info.name` carries it.
  std::string fallback_name;
  std::optional<std::int64_t> position;
  // A file of a folder the program keeps for the user: its `seq` follows `position` in an
  // existing file too, so that the order of the tree outlives a restart.
  bool keeps_position = false;
  RequestState request;
  // The file's current text; none when the file does not exist yet.
  std::optional<std::string> existing;
  // What `auth: inherit` in the existing file stands for.
  AuthState base_auth;
  // The syntax of a script without one in this folder (`unstated_script_syntax`).
  ScriptSyntax unstated_syntax = ScriptSyntax::scrivel;
  // How far in the collection's files write sequence items, for a file that has none yet.
  std::optional<std::size_t> collection_sequence_offset;
};

// The new text of a request file; nothing when the file already says the same; or the error
// text. An existing file is patched in place: only the blocks of changed keys are rewritten.
std::expected<std::optional<std::string>, Error> render_request_file(const RequestFileInput &input);

// Whether the two differ at most by blank rows: param, header and form rows with nothing typed
// in key, value or note, variables and captures without a name, assertions without an
// expression, scripts without code. Such a row is a table's add row (or a script typed and
// erased), which no file holds, so it is no edit.
bool same_but_blank_rows(const RequestState &a, const RequestState &b);

// The request name and request an existing file's text holds, if it is an HTTP request file.
std::optional<std::pair<std::string, RequestState>> decode_existing_request(
    std::string_view text, const AuthState &base, std::string_view fallback_name,
    ScriptSyntax unstated_syntax = ScriptSyntax::scrivel, QueryRowsAgainstUrl *query = nullptr);

} // namespace selvor::opencollection
