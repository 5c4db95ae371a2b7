/*
 * Writes a Python script that sends a request through the requests library. Headers, query pairs
 * and the URL are worked out first, then the script grows line by line: a variable for each part
 * that is present, and last the call that names those variables. The call may only mention a
 * variable that an earlier line defined, so the conditions for both have to stay in step.
 */
#include "domain/codegen/python_snippet.h"

#include "domain/auth/simple_auth.h"
#include "domain/body/request_body.h"
#include "domain/codegen/curl_text.h"
#include "domain/json/writer.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

namespace selvor {
namespace {

std::string q(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

// requests sends a text body as Latin-1 (and refuses what Latin-1 lacks): bytes go as they are.
std::string utf8_bytes(std::string_view text) { return q(text) + ".encode(\"utf-8\")"; }

struct Pair {
  std::string key, value;
};

// Writes one pair per line, each with a trailing comma, which Python allows after the last entry
// too. Keys and values are quoted here, so callers pass them plain.
void add_dict(std::vector<std::string> &lines, std::string_view name,
              const std::vector<Pair> &pairs) {
  lines.push_back(std::string(name) + " = {");
  for (const auto &p : pairs)
    lines.push_back("    " + q(p.key) + ": " + q(p.value) + ",");
  lines.emplace_back("}");
}

} // namespace

std::string request_to_python(const RequestState &request) {
  std::vector<Pair> headers;
  for (const auto &row : effective_headers(request))
    headers.push_back({row.key, row.value});
  const bool sends_body = method_sends_body(request) && request_has_body(request);
  // Raw text without a media type gets no header at all: requests adds none for a bytes payload,
  // so the empty "Content-Type:" of the curl command has no counterpart here.
  if (sends_body && !has_content_type_header(effective_headers(request)))
    if (auto type = body_content_type(request))
      headers.push_back({"Content-Type", *type});

  std::vector<Pair> params;
  for (const KeyValue *row : enabled_query_params(request))
    params.push_back({row->key, row->value});
  // The key pair joins params but is no row of the table, which matters for the test on the query
  // below.
  if (auto pair = api_key_query_param(request.auth))
    params.push_back({pair->key, pair->value});

  // As Send: the table's rows replace the query written in the URL, which goes out as written
  // while the table is empty.
  const std::string with_path = apply_path_params(trim_unicode(request.url), request.path_params);
  // Cutting the fragment first keeps a "?" inside it, as in "host/a#b?c", from being taken for a
  // query. This is a view into with_path, which must stay unchanged while it is used.
  const std::string_view before_fragment =
      std::string_view(with_path).substr(0, with_path.find('#'));
  std::string url = query_params_from_url(with_path).base;
  url = url.substr(0, url.find('#'));
  // Asks the table, not params: with "host/a?x=1#f", no rows and an API key pair k=v, the URL
  // keeps "?x=1" and requests appends k=v to it. With an enabled row y=2 the URL is just "host/a"
  // and y=2 comes from params.
  if (const auto mark = before_fragment.find('?');
      mark != std::string_view::npos && enabled_query_params(request).empty())
    url += before_fragment.substr(mark);

  std::vector<std::string> lines{"import requests", "", "url = " + q(url)};
  if (!params.empty())
    add_dict(lines, "params", params);
  if (!headers.empty())
    add_dict(lines, "headers", headers);

  // Each flag records that "payload" or "files" was defined; passing a name the script never sets
  // would stop it with a NameError.
  bool data = false, files = false;
  if (sends_body) {
    switch (request.body_mode) {
    case BodyMode::raw:
      lines.push_back("payload = " + utf8_bytes(request.body));
      data = true;
      break;
    case BodyMode::form_url_encoded: {
      std::vector<Pair> rows;
      for (const KeyValue *row : enabled_form_params(request))
        rows.push_back({std::string(trim_unicode(row->key)), row->value});
      add_dict(lines, "payload", rows);
      data = true;
      break;
    }
    case BodyMode::multipart_form: {
      std::vector<Pair> texts;
      // Text and file rows can alternate in the table but belong in two dictionaries, so the file
      // lines wait here until the texts are written.
      std::vector<std::string> file_lines;
      for (const MultipartParam *part : enabled_multipart_params(request)) {
        const std::string key(trim_unicode(part->key));
        if (part->kind == MultipartKind::text) {
          texts.push_back({key, part->value});
          continue;
        }
        const std::string name = upload_file_name(part->value);
        std::string type(trim_unicode(part->content_type));
        if (type.empty())
          type = mime_for_extension(name);
        // The tuple of file name, open file and media type is the form requests takes for an
        // upload; "rb" keeps the bytes unchanged.
        file_lines.push_back("    " + q(key) + ": (" + q(name) + ", open(" +
                             q(trim_unicode(part->value)) + ", \"rb\"), " + q(type) + "),");
      }
      if (!texts.empty()) {
        add_dict(lines, "payload", texts);
        data = true;
      }
      if (!file_lines.empty()) {
        lines.emplace_back("files = {");
        lines.insert(lines.end(), file_lines.begin(), file_lines.end());
        lines.emplace_back("}");
        files = true;
      }
      break;
    }
    case BodyMode::graph_ql: {
      auto json = graphql_body_json(request);
      lines.push_back("payload = " + utf8_bytes(json ? *json : request.graphql.query));
      data = true;
      break;
    }
    case BodyMode::binary_file:
      lines.push_back("payload = open(" + q(trim_unicode(request.binary_file)) +
                      ", \"rb\").read()");
      data = true;
      break;
    }
  }

  // Here url, params, headers, payload and files are the script's own variable names, so they go
  // in unquoted and must match the names assigned above.
  std::string call = "response = requests.request(" + q(request.method) + ", url";
  if (!params.empty())
    call += ", params=params";
  if (!headers.empty())
    call += ", headers=headers";
  if (data)
    call += ", data=payload";
  if (files)
    call += ", files=files";
  call += ")";
  lines.emplace_back("");
  lines.push_back(std::move(call));
  lines.emplace_back("print(response.status_code)");
  lines.emplace_back("print(response.text)");

  std::string out;
  // Line breaks go between lines only, so the script does not end in one.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      out += '\n';
    out += lines[i];
  }
  return out;
}

} // namespace selvor
