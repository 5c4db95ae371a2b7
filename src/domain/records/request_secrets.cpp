#include "domain/records/request_secrets.h"

#include "domain/text/blank.h"
#include "domain/url/url.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace selvor {

namespace {

constexpr std::string_view token_type_path = "auth.oauth2.token.token_type";
constexpr std::string_view token_scope_path = "auth.oauth2.token.scope";
constexpr std::string_view token_expiry_path = "auth.oauth2.token.expires_at";

// "name[index].value" with a decimal index and nothing else around it.
std::optional<std::size_t> row_index(std::string_view path, std::string_view name) {
  if (!path.starts_with(name) || path.size() <= name.size() + 1 || path[name.size()] != '[')
    return std::nullopt;
  path.remove_prefix(name.size() + 1);
  constexpr std::string_view tail = "].value";
  if (!path.ends_with(tail))
    return std::nullopt;
  path.remove_suffix(tail.size());
  // A plain unsigned decimal: one optional "+", then digits (leading zeros read as written).
  if (path.starts_with('+'))
    path.remove_prefix(1);
  if (path.empty() ||
      !std::all_of(path.begin(), path.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::size_t index = 0;
  auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), index);
  if (ec != std::errc() || end != path.data() + path.size())
    return std::nullopt;
  return index;
}

template <class Row>
std::string *row_value(std::vector<Row> &rows, std::string_view path, std::string_view name) {
  const auto index = row_index(path, name);
  return index && *index < rows.size() ? &rows[*index].value : nullptr;
}

// An overlay entry for a row by index: the row must still be there and still be one whose
// value is split off (a credential header by its name, a secret variable). Otherwise the rows
// were reordered or removed on disk and the value belongs nowhere: it is dropped rather than
// put into whatever row now has that index, where it could be written in clear.
enum class RowEntry { not_a_row, fits, stale };
RowEntry row_entry(const RequestState &request, std::string_view path) {
  if (auto i = row_index(path, "headers"))
    return *i < request.headers.size() && is_sensitive_header(request.headers[*i].key)
               ? RowEntry::fits
               : RowEntry::stale;
  if (auto i = row_index(path, "vars.pre_request"))
    return *i < request.vars.pre_request.size() && request.vars.pre_request[*i].secret
               ? RowEntry::fits
               : RowEntry::stale;
  if (auto i = row_index(path, "multipart_params"))
    return *i < request.multipart_params.size() &&
                   request.multipart_params[*i].kind == MultipartKind::file
               ? RowEntry::fits
               : RowEntry::stale;
  return RowEntry::not_a_row;
}

// The proxy URL without its user name and password, as the URL parser writes it back; none
// when it does not parse or carries no credentials.
std::optional<std::string> proxy_without_credentials(std::string_view proxy) {
  auto parsed = url::parse_url(proxy);
  if (!parsed || (parsed->username.empty() && parsed->password.empty()))
    return std::nullopt;
  parsed->username.clear();
  parsed->password.clear();
  std::string bare = parsed->href();
  if (bare == proxy)
    return std::nullopt;
  return bare;
}

} // namespace

bool holds_placeholder(std::string_view value) {
  for (auto open = value.find("{{"); open != std::string_view::npos;
       open = value.find("{{", open + 2)) {
    const auto close = value.find("}}", open + 2);
    if (close == std::string_view::npos)
      return false;
    if (!trim_unicode(value.substr(open + 2, close - open - 2)).empty())
      return true;
  }
  return false;
}

bool is_machine_local_path(std::string_view path) {
  path = trim_unicode(path);
  if (path.empty())
    return false;
  if (path.front() == '/' || path.front() == '\\')
    return true;
  // A drive letter, with or without a separator after its colon.
  return path.size() >= 2 && path[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(path.front())) != 0;
}

bool is_sensitive_header(std::string_view name) {
  // The same nine names git sync keeps out of what it pushes.
  name = trim_unicode(name);
  for (std::string_view sensitive :
       {"authorization", "proxy-authorization", "cookie", "set-cookie", "x-api-key", "api-key",
        "x-auth-token", "x-access-token", "x-session-token"})
    if (iequals_ascii(name, sensitive))
      return true;
  return false;
}

std::string *request_field_at(RequestState &request, std::string_view path) {
  if (path == token_type_path)
    return &request.auth.oauth2.token.token_type;
  if (path == token_scope_path)
    return &request.auth.oauth2.token.scope;
  if (path.starts_with("auth.")) {
    const std::string_view field = path.substr(5);
    for (const AuthSecretField &secret : auth_secret_fields())
      if (secret.path == field)
        return &secret.field(request.auth);
    return nullptr;
  }
  if (path == "settings.proxy_url")
    return &request.settings.proxy_url;
  if (path == "binary_file")
    return &request.binary_file;
  if (auto *v = row_value(request.headers, path, "headers"))
    return v;
  if (auto *v = row_value(request.multipart_params, path, "multipart_params"))
    return v;
  return row_value(request.vars.pre_request, path, "vars.pre_request");
}

SplitRequest split_request_secrets(const RequestState &request) {
  SplitRequest split{request, {}, {}};
  auto take = [](FieldTextMap &into, std::string_view path, std::string &value) {
    if (value.empty())
      return;
    into.insert_or_assign(std::string(path), std::move(value));
    value.clear();
  };
  // A value that names a variable ("token={{token}}") holds no secret: it is the shared text
  // every teammate needs, and stays in the file.
  auto take_secret = [&](std::string_view path, std::string &value) {
    if (!holds_placeholder(value))
      take(split.secrets, path, value);
  };
  for_each_request_secret(split.request, [&](std::string_view path, std::string &value) {
    // A variable the user marked secret is theirs to mark, placeholder or not.
    if (path.starts_with("vars."))
      take(split.secrets, path, value);
    else
      take_secret(path, value);
  });
  // The rest of a token goes aside with it: no file holds a token, and a restart reads back the
  // token as it came (its type, scope and expiry), not its bare access token.
  OAuth2Token &token = split.request.auth.oauth2.token;
  take(split.secrets, token_type_path, token.token_type);
  take(split.secrets, token_scope_path, token.scope);
  if (token.expires_at) {
    split.secrets.insert_or_assign(std::string(token_expiry_path),
                                   std::to_string(*token.expires_at));
    token.expires_at.reset();
  }
  for (std::size_t i = 0; i < split.request.headers.size(); ++i)
    if (is_sensitive_header(split.request.headers[i].key))
      take_secret(fmt::format("headers[{}].value", i), split.request.headers[i].value);
  // Only a proxy URL with a user name or password is a secret: the whole URL as written goes
  // aside and the shared copy keeps it without them. A proxy without credentials (or one that
  // does not parse) stays in the file as the user wrote it, so a save of another edit leaves an
  // unedited settings block alone. (One older reading moves every proxy URL out; that rewrote
  // the settings of every file holding a proxy at its first save.)
  if (std::string &proxy = split.request.settings.proxy_url; !holds_placeholder(proxy)) {
    if (auto bare = proxy_without_credentials(proxy)) {
      split.secrets.insert_or_assign("settings.proxy_url", std::move(proxy));
      proxy = std::move(*bare);
    }
  }
  // Paths relative to the collection travel with it; absolute ones name this machine's files.
  if (is_machine_local_path(split.request.binary_file))
    take(split.paths, "binary_file", split.request.binary_file);
  for (std::size_t i = 0; i < split.request.multipart_params.size(); ++i) {
    auto &row = split.request.multipart_params[i];
    if (row.kind == MultipartKind::file && is_machine_local_path(row.value))
      take(split.paths, fmt::format("multipart_params[{}].value", i), row.value);
  }
  return split;
}

std::expected<RequestState, DocumentError> apply_request_secrets(RequestState request,
                                                                 const FieldTextMap &secrets,
                                                                 const FieldTextMap &paths) {
  for (const auto &[path, value] : secrets) {
    // File paths are never filed here: such an entry is as unknown as any other.
    if (path == token_expiry_path) {
      std::int64_t at = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), at);
      if (ec != std::errc() || end != value.data() + value.size())
        return std::unexpected(DocumentError::invalid_overlay_field(path));
      request.auth.oauth2.token.expires_at = at;
      continue;
    }
    const bool file_path = path == "binary_file" || row_index(path, "multipart_params");
    if (!file_path && row_entry(request, path) == RowEntry::stale)
      continue;
    std::string *field = file_path ? nullptr : request_field_at(request, path);
    if (field == nullptr)
      return std::unexpected(DocumentError::invalid_overlay_field(path));
    // The shared file names a variable there now: an older value kept aside is out of date.
    if (!path.starts_with("vars.") && holds_placeholder(*field))
      continue;
    *field = value;
  }
  // The device paths map holds the body file and multipart file rows only; any other entry in
  // it is passed over, never put into a secret field nor a reason to refuse the request.
  for (const auto &[path, value] : paths) {
    if (path == "binary_file")
      request.binary_file = value;
    else if (row_index(path, "multipart_params") && row_entry(request, path) == RowEntry::fits)
      *request_field_at(request, path) = value;
  }
  return request;
}

} // namespace selvor
