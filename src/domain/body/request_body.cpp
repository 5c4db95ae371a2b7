#include "domain/body/request_body.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/json/json.h"
#include "domain/text/blank.h"
#include "domain/text/display_labels.h"
#include "domain/url/form_urlencoded.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

namespace selvor {

namespace {

std::atomic<std::uint64_t> boundary_counter{0};

std::string multipart_boundary() {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return fmt::format("----SelvorFormBoundary{:x}{:x}", nanos < 0 ? 0 : nanos,
                     boundary_counter.fetch_add(1));
}

std::string file_name_of(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(trim_unicode(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// How a name with line breaks appears in a message: the breaks shown as spaces.
std::string shown(std::string_view text) {
  std::string out(text);
  for (char &c : out) {
    if (c == '\r' || c == '\n')
      c = ' ';
  }
  return out;
}

// JSON objects keep each name once: at its first position, with its last value.
JsonValue without_repeated_names(JsonValue value) {
  if (value.is_array()) {
    for (auto &item : value.items())
      item = without_repeated_names(std::move(item));
  } else if (value.is_object()) {
    std::vector<JsonMember> members;
    for (auto &member : value.members()) {
      auto clean = without_repeated_names(std::move(member.value));
      const auto found = std::find_if(members.begin(), members.end(),
                                      [&](const JsonMember &m) { return m.name == member.name; });
      if (found != members.end()) {
        found->value = std::move(clean);
      } else {
        members.push_back({std::move(member.name), std::move(clean)});
      }
    }
    value.members() = std::move(members);
  }
  return value;
}

std::expected<std::string, Error> multipart_body(const RequestState &request,
                                                 const std::string &boundary) {
  std::string out;
  for (const MultipartParam *row : enabled_multipart_params(request)) {
    const std::string name(trim_unicode(row->key));
    // Line breaks would start new part headers.
    if (has_line_break(name)) {
      return std::unexpected(
          fmt::format("Multipart part \"{}\" has a line break in its name", shown(name)));
    }
    const std::string content_type(trim_unicode(row->content_type));
    if (has_line_break(content_type)) {
      return std::unexpected(
          fmt::format("Multipart part \"{}\" has a line break in its content type", name));
    }
    out += "--" + boundary + "\r\n";
    if (row->kind == MultipartKind::text) {
      out += "Content-Disposition: form-data; name=\"" + escape_backslashes_and_quotes(name) +
             "\"\r\n";
      if (!content_type.empty())
        out += "Content-Type: " + content_type + "\r\n";
      out += "\r\n";
      out += row->value;
    } else {
      const std::string path(trim_unicode(row->value));
      if (path.empty()) {
        return std::unexpected(fmt::format("Multipart part \"{}\" has no file selected", name));
      }
      const std::string file_name = file_name_of(path);
      if (has_line_break(file_name)) {
        return std::unexpected(
            fmt::format("Multipart part \"{}\" has a line break in its file name", name));
      }
      auto bytes = read_whole_file(path);
      if (!bytes) {
        return std::unexpected(
            fmt::format("Couldn't read {} for \"{}\": {}", path, name, bytes.error()));
      }
      out += "Content-Disposition: form-data; name=\"" + escape_backslashes_and_quotes(name) +
             "\"; filename=\"" + escape_backslashes_and_quotes(file_name) + "\"\r\n";
      out +=
          "Content-Type: " + (content_type.empty() ? mime_for_extension(file_name) : content_type) +
          "\r\n\r\n";
      out += *bytes;
    }
    out += "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

} // namespace

std::string strip_json_comments(std::string_view text) {
  if (text.find("//") == std::string_view::npos && text.find("/*") == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        in_string = false;
      continue;
    }
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '/' && next == '/') {
      // The line break stays: it ends the comment, not the text.
      const auto end = text.find('\n', i);
      if (end == std::string_view::npos)
        break;
      i = text[end - 1] == '\r' ? end - 2 : end - 1;
      continue;
    }
    if (c == '/' && next == '*') {
      const auto end = text.find("*/", i + 2);
      if (end == std::string_view::npos)
        break;
      i = end + 1;
      continue;
    }
    if (c == '"')
      in_string = true;
    out += c;
  }
  return out;
}

bool method_may_have_body(std::string_view method) {
  return !iequals_ascii(method, "GET") && !iequals_ascii(method, "HEAD");
}

bool method_sends_body(const RequestState &request) {
  return method_may_have_body(request.method) ||
         (request.settings.send_get_body && iequals_ascii(request.method, "GET"));
}

std::vector<const KeyValue *> enabled_form_params(const RequestState &request) {
  std::vector<const KeyValue *> out;
  for (const auto &row : request.form_params) {
    if (row.enabled && !is_blank(row.key))
      out.push_back(&row);
  }
  return out;
}

std::vector<const MultipartParam *> enabled_multipart_params(const RequestState &request) {
  std::vector<const MultipartParam *> out;
  for (const auto &row : request.multipart_params) {
    if (row.enabled && !is_blank(row.key))
      out.push_back(&row);
  }
  return out;
}

bool request_has_body(const RequestState &request) {
  switch (request.body_mode) {
  case BodyMode::raw:
    return !is_blank(request.body);
  case BodyMode::form_url_encoded:
    return !enabled_form_params(request).empty();
  case BodyMode::multipart_form:
    return !enabled_multipart_params(request).empty();
  case BodyMode::graph_ql:
    return !is_blank(request.graphql.query);
  case BodyMode::binary_file:
    return !is_blank(request.binary_file);
  }
  return false;
}

std::string form_urlencoded_body(const RequestState &request) {
  std::string out;
  for (const KeyValue *row : enabled_form_params(request)) {
    if (!out.empty())
      out += '&';
    url::form_urlencode_append(out, trim_unicode(row->key));
    out += '=';
    url::form_urlencode_append(out, row->value);
  }
  return out;
}

std::expected<std::string, Error> graphql_body_json(const RequestState &request) {
  JsonValue variables = JsonValue::object();
  const std::string_view text = trim_unicode(request.graphql.variables);
  if (!text.empty()) {
    auto parsed = parse_json(text);
    if (!parsed) {
      return std::unexpected("GraphQL variables aren't valid JSON: " + parsed.error().text());
    }
    variables = without_repeated_names(std::move(*parsed));
  }
  JsonWriter writer(JsonLayout::compact);
  writer.begin_object();
  writer.key("query");
  writer.string(request.graphql.query);
  writer.key("variables");
  writer.value(variables);
  writer.end_object();
  return writer.take();
}

std::string mime_for_extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == file_name.size()) {
    return "application/octet-stream";
  }
  const std::string ext = ascii_lower(file_name.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {"gz", "application/gzip"}, {"txt", "text/plain"},        {"log", "text/plain"},
      {"csv", "text/csv"},        {"xml", "application/xml"},   {"htm", "text/html"},
      {"html", "text/html"},      {"pdf", "application/pdf"},   {"png", "image/png"},
      {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"svg", "image/svg+xml"},   {"zip", "application/zip"},   {"mp4", "video/mp4"},
      {"mp3", "audio/mpeg"},      {"json", "application/json"}, {"webp", "image/webp"}};
  for (const auto &[e, type] : types) {
    if (e == ext)
      return std::string(type);
  }
  return "application/octet-stream";
}

std::expected<std::optional<PreparedBody>, Error>
prepare_request_body(const RequestState &request) {
  if (!method_sends_body(request) || !request_has_body(request)) {
    return std::optional<PreparedBody>{};
  }
  PreparedBody body;
  switch (request.body_mode) {
  case BodyMode::raw: {
    // Both peers send a JSON body without the comments its author wrote in it.
    body.bytes =
        request.raw_format == RawFormat::json ? strip_json_comments(request.body) : request.body;
    const auto type = raw_format_media_type(request.raw_format);
    if (!type.empty())
      body.content_type = std::string(type);
    break;
  }
  case BodyMode::form_url_encoded:
    body.bytes = form_urlencoded_body(request);
    body.content_type = "application/x-www-form-urlencoded";
    break;
  case BodyMode::graph_ql: {
    body.bytes = SELVOR_TRY(graphql_body_json(request));
    body.content_type = "application/json";
    break;
  }
  case BodyMode::binary_file: {
    const std::string path(trim_unicode(request.binary_file));
    auto bytes = read_whole_file(path);
    if (!bytes)
      return std::unexpected(fmt::format("Couldn't read {}: {}", path, bytes.error()));
    body.bytes = std::move(*bytes);
    body.content_type = mime_for_extension(file_name_of(path));
    break;
  }
  case BodyMode::multipart_form: {
    const std::string boundary = multipart_boundary();
    body.bytes = SELVOR_TRY(multipart_body(request, boundary));
    body.content_type = "multipart/form-data; boundary=" + boundary;
    body.replaces_content_type = true;
    break;
  }
  }
  return std::optional<PreparedBody>(std::move(body));
}

std::vector<std::string> request_body_local_paths(const RequestState &request) {
  std::vector<std::string> paths;
  if (!method_sends_body(request) || !request_has_body(request))
    return paths;
  if (request.body_mode == BodyMode::binary_file) {
    paths.emplace_back(trim_unicode(request.binary_file));
  } else if (request.body_mode == BodyMode::multipart_form) {
    for (const MultipartParam *row : enabled_multipart_params(request)) {
      if (row->kind == MultipartKind::file && !is_blank(row->value)) {
        paths.emplace_back(trim_unicode(row->value));
      }
    }
  }
  return paths;
}

void resolve_body_file_paths(RequestState &request, const std::filesystem::path &folder) {
  auto resolve = [&](std::string &text) {
    const std::filesystem::path path{std::string(trim_unicode(text))};
    if (!path.empty() && path.is_relative())
      text = (folder / path).lexically_normal().string();
  };
  resolve(request.binary_file);
  for (auto &row : request.multipart_params)
    if (row.kind == MultipartKind::file)
      resolve(row.value);
}

} // namespace selvor
