/*
 * Turns an edited request into the YAML text of its file, changing an existing file as little as
 * it can. render_request_file holds the existing text in two forms: a YAML tree that it edits, and
 * a decoded request that it compares with the new one, block by block. Only blocks that differ are
 * replaced in the tree, and their keys are gathered in two lists that tell the text patch what to
 * touch. The patched text is decoded again before it is accepted, and the whole tree is rendered
 * if that check fails. decode_existing_request serves the first reading and both later checks, so
 * each needs the same base authentication, fallback name and script syntax to be comparable.
 */
#include "domain/opencollection/request_write.h"

#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/request_read.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/text_patch.h"
#include "domain/url/request_url.h"

#include <algorithm>
#include <limits>

namespace selvor::opencollection {
namespace {

YamlNode text_node(std::string text) { return YamlNode::string_value(std::move(text)); }

// `enabled` is not looked at: a row without any text is blank whether it is ticked or not.
bool is_blank_row(const KeyValue &row) {
  return row.key.empty() && row.value.empty() && row.description.empty();
}

// Order and duplicates still count: a, blank, b equals a, b, but b, a does not.
bool rows_equal_ignoring_blank(const std::vector<KeyValue> &a, const std::vector<KeyValue> &b) {
  std::vector<KeyValue> x, y;
  std::copy_if(a.begin(), a.end(), std::back_inserter(x),
               [](const KeyValue &r) { return !is_blank_row(r); });
  std::copy_if(b.begin(), b.end(), std::back_inserter(y),
               [](const KeyValue &r) { return !is_blank_row(r); });
  return x == y;
}

// `type` tells query from path rows in the shared params list; header and form rows pass none.
// Description and `disabled` are written only when they say something, so a plain enabled row is
// just name and value.
YamlNode row_to_yaml(const KeyValue &row, std::optional<std::string_view> type) {
  YamlNode item = YamlNode::mapping_value();
  item.set("name", text_node(row.key));
  item.set("value", text_node(row.value));
  if (type) {
    item.set("type", text_node(std::string(*type)));
  }
  if (!row.description.empty()) {
    item.set("description", text_node(row.description));
  }
  if (!row.enabled) {
    item.set("disabled", YamlNode::bool_value(true));
  }
  return item;
}

// Gives nothing rather than an empty sequence, so that set_or_remove_key takes the key out of the
// file once the last row is gone.
std::optional<YamlNode> rows_to_yaml(const std::vector<KeyValue> &rows) {
  YamlNode list = YamlNode::sequence_value();
  for (const auto &row : rows) {
    if (!is_blank_row(row)) {
      list.items.push_back(row_to_yaml(row, std::nullopt));
    }
  }
  if (list.items.empty()) {
    return std::nullopt;
  }
  return list;
}

// Writes only the fields of the active mode. The type is written even when there is no data, so a
// form or GraphQL request that is still empty keeps its mode in the file.
std::optional<YamlNode> body_to_yaml(const RequestState &r) {
  YamlNode body = YamlNode::mapping_value();
  switch (r.body_mode) {
  case BodyMode::raw:
    // Plain text with no content is the one case written as no body at all. An empty JSON body
    // still gives type json with empty data, or the chosen format would be lost.
    if (r.raw_format == RawFormat::text && r.body.empty()) {
      return std::nullopt;
    }
    body.set("type", text_node(std::string(enum_text(r.raw_format))));
    body.set("data", text_node(r.body));
    return body;
  case BodyMode::form_url_encoded:
    body.set("type", text_node("form-urlencoded"));
    if (auto rows = rows_to_yaml(r.form_params)) {
      body.set("data", std::move(*rows));
    }
    return body;
  case BodyMode::multipart_form: {
    body.set("type", text_node("multipart-form"));
    // Multipart rows are written as they stand, blank ones included; the blank-row helpers further
    // down leave this list alone too, so both sides agree on what counts as a change.
    YamlNode rows = YamlNode::sequence_value();
    for (const auto &p : r.multipart_params) {
      YamlNode item = YamlNode::mapping_value();
      item.set("name", text_node(p.key));
      item.set("type", text_node(p.kind == MultipartKind::file ? "file" : "text"));
      if (p.kind == MultipartKind::file) {
        // The value of a file part is a list: one path, or an empty list while no file is picked.
        // A text part has a plain string here.
        YamlNode values = YamlNode::sequence_value();
        if (!p.value.empty()) {
          values.items.push_back(text_node(p.value));
        }
        item.set("value", std::move(values));
      } else {
        item.set("value", text_node(p.value));
      }
      if (!p.content_type.empty()) {
        item.set("contentType", text_node(p.content_type));
      }
      if (!p.description.empty()) {
        item.set("description", text_node(p.description));
      }
      if (!p.enabled) {
        item.set("disabled", YamlNode::bool_value(true));
      }
      rows.items.push_back(std::move(item));
    }
    if (!rows.items.empty()) {
      body.set("data", std::move(rows));
    }
    return body;
  }
  case BodyMode::graph_ql: {
    body.set("type", text_node("graphql"));
    YamlNode data = YamlNode::mapping_value();
    if (!r.graphql.query.empty()) {
      data.set("query", text_node(r.graphql.query));
    }
    if (!r.graphql.variables.empty()) {
      data.set("variables", text_node(r.graphql.variables));
    }
    if (!data.entries.empty()) {
      body.set("data", std::move(data));
    }
    return body;
  }
  case BodyMode::binary_file: {
    body.set("type", text_node("file"));
    YamlNode pick = YamlNode::mapping_value();
    pick.set("filePath", text_node(r.binary_file));
    pick.set("selected", YamlNode::bool_value(true));
    body.set("data", YamlNode::sequence_value({std::move(pick)}));
    return body;
  }
  }
  return std::nullopt;
}

// Compares the fields of every mode, not just the active one. Editing form rows while the mode is
// raw therefore marks the body as changed although body_to_yaml writes none of those rows; the
// last comparison in render_request_file catches such edits.
bool body_differs(const RequestState &a, const RequestState &b) {
  return a.body_mode != b.body_mode || a.body != b.body || a.raw_format != b.raw_format ||
         a.form_params != b.form_params || a.multipart_params != b.multipart_params ||
         a.graphql != b.graphql || a.binary_file != b.binary_file;
}

// The first Content-Type header decides, and the order of the tests matters: application/xhtml+xml
// holds both "html" and "xml" and comes out as xml. Any other non-empty value is text. With no
// such header, or an empty one, the body itself is tried as JSON.
std::string example_body_type(const std::vector<HeaderPair> &headers, const std::string &body) {
  for (const auto &header : headers) {
    if (iequals_ascii(header.name, "content-type")) {
      const std::string value = ascii_lower(header.value);
      if (value.find("json") != std::string::npos) {
        return "json";
      }
      if (value.find("xml") != std::string::npos) {
        return "xml";
      }
      if (value.find("html") != std::string::npos) {
        return "html";
      }
      if (!value.empty()) {
        return "text";
      }
      break;
    }
  }
  return parse_json(body) ? "json" : "text";
}

YamlNode header_pairs_to_yaml(const std::vector<HeaderPair> &pairs) {
  YamlNode list = YamlNode::sequence_value();
  for (const auto &pair : pairs) {
    YamlNode item = YamlNode::mapping_value();
    item.set("name", text_node(pair.name));
    item.set("value", text_node(pair.value));
    list.items.push_back(std::move(item));
  }
  return list;
}

// The request part always has a URL and a method, with GET standing in for an empty method. The
// response mapping is written even when nothing is known about the response.
YamlNode example_to_yaml(const ResponseExample &e) {
  YamlNode item = YamlNode::mapping_value();
  item.set("name", text_node(e.name));
  if (!e.description.empty()) {
    item.set("description", text_node(e.description));
  }
  auto body_of = [](const std::vector<HeaderPair> &headers, const std::string &body) {
    YamlNode b = YamlNode::mapping_value();
    b.set("type", text_node(example_body_type(headers, body)));
    b.set("data", text_node(body));
    return b;
  };
  YamlNode request = YamlNode::mapping_value();
  request.set("url", text_node(e.request_url));
  request.set("method", text_node(e.request_method.empty() ? "GET" : e.request_method));
  if (!e.request_headers.empty()) {
    request.set("headers", header_pairs_to_yaml(e.request_headers));
  }
  if (!e.request_body.empty()) {
    request.set("body", body_of(e.request_headers, e.request_body));
  }
  item.set("request", std::move(request));
  YamlNode response = YamlNode::mapping_value();
  // Zero means that no status was recorded, so the key is left out.
  if (e.status != 0) {
    response.set("status", YamlNode::uint_value(e.status));
  }
  if (!e.status_text.empty()) {
    response.set("statusText", text_node(e.status_text));
  }
  if (!e.headers.empty()) {
    response.set("headers", header_pairs_to_yaml(e.headers));
  }
  if (!e.body.empty()) {
    response.set("body", body_of(e.headers, e.body));
  }
  item.set("response", std::move(response));
  return item;
}

bool settings_differ(const RequestSettings &a, const RequestSettings &b) { return !(a == b); }

// Stops at the largest 64-bit value instead of wrapping: above max / 1000 seconds the product
// would overflow and come out as a much shorter time-out.
std::uint64_t timeout_millis(std::uint64_t secs) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  return secs > max / 1000 ? max : secs * 1000;
}

// Keeps a written time-out that means the same whole seconds (1500 stays 1500, not 2000).
YamlNode timeout_value(const YamlNode *existing, std::uint64_t secs) {
  // The division rounds up: 2001 ms gives 2 + 1 = 3, so it stays for 3 seconds, while 4 seconds
  // replaces it with 4000. A negative number is never kept, since its magnitude alone would
  // compare as if it were positive.
  if (existing && existing->kind == yaml::YamlKind::integer && !existing->negative &&
      !existing->wide &&
      existing->magnitude / 1000 + (existing->magnitude % 1000 != 0 ? 1 : 0) == secs) {
    return *existing;
  }
  return YamlNode::uint_value(timeout_millis(secs));
}

// Adds a key once: `info`, for one, can be touched for both the name and the place number.
void touch(std::vector<std::string> &list, std::string_view key) {
  if (std::find(list.begin(), list.end(), key) == list.end()) {
    list.emplace_back(key);
  }
}

// A key the record no longer has that the patch could not find (written quoted, say) is still in
// the patched text, which then decodes as the old request: the removal would be lost.
bool patch_kept_a_removed_key(std::string_view text, const YamlNode &root,
                              const std::vector<std::string> &top) {
  // `root` is the edited tree, so a key in `top` that it lacks is one meant to be removed. Text
  // that does not parse gives false here, which is why the caller tests decoding first.
  auto patched = root_mapping_from_text(text);
  return patched && std::ranges::any_of(top, [&](const std::string &key) {
           return !root.find(key) && patched->find(key);
         });
}

// The Content-Type row the reader adds for a JSON or XML body when the file holds none: it is
// not the file's own, so it is told by the file holding one row fewer than the request.
std::optional<KeyValue> implied_content_type(const RequestState &old, const YamlNode &root) {
  // `root` must still be as read from the file, since its header rows are counted. No `headers`
  // key counts as zero rows.
  const YamlNode *http = root.find("http");
  const YamlNode *headers = http && http->is_mapping() ? http->find("headers") : nullptr;
  const std::size_t in_file = headers && headers->is_sequence() ? headers->items.size() : 0;
  // With two rows in the file and three in the request, the third is the reader's, as it appends
  // its row at the end. Equal counts mean that nothing was added.
  if (old.headers.size() != in_file + 1) {
    return std::nullopt;
  }
  return old.headers.back();
}

// The header rows the file is to hold: an implied row nobody edited stays implied, as long as
// the body, read back, implies the same row again.
std::vector<KeyValue> headers_to_write(const RequestState &r,
                                       const std::optional<KeyValue> &implied) {
  // The row can stay implied only if the body is still raw JSON or XML of the same media type.
  // After a switch from JSON to XML the old value no longer matches, and the row is written out
  // like any other.
  if (!implied || r.body_mode != BodyMode::raw ||
      (r.raw_format != RawFormat::json && r.raw_format != RawFormat::xml) ||
      implied->value != raw_format_media_type(r.raw_format)) {
    return r.headers;
  }
  std::vector<KeyValue> rows = r.headers;
  // Searched from the end, where the reader put the row, so that an equal row further up is not
  // the one taken. An edited row is not found, and then all rows are written.
  auto at = std::find(rows.rbegin(), rows.rend(), *implied);
  if (at == rows.rend()) {
    return r.headers;
  }
  // base() of a reverse iterator points one element past it, so the step with std::next is needed
  // to erase the row that was found.
  rows.erase(std::next(at).base());
  // Another enabled Content-Type would keep the reader from adding its row again, so in that case
  // the row has to stay in the file.
  for (const auto &row : rows) {
    if (row.enabled && iequals_ascii(row.key, "content-type")) {
      return r.headers;
    }
  }
  return rows;
}

} // namespace

// Gives nothing for blank text, text that does not parse, or a file without an HTTP request. The
// caller then has no old request to compare with and writes its blocks anew.
std::optional<std::pair<std::string, RequestState>>
decode_existing_request(std::string_view text, const AuthState &base,
                        std::string_view fallback_name, ScriptSyntax unstated_syntax,
                        QueryRowsAgainstUrl *query) {
  if (is_blank(text)) {
    return std::nullopt;
  }
  auto file = request_file_from_text(text);
  if (!file) {
    return std::nullopt;
  }
  std::optional<RequestState> state(std::in_place);
  if (!fill_request_state(*file, base, unstated_syntax, *state, query)) {
    return std::nullopt;
  }
  // A file without a name counts as having the fallback name, so saving under that name does not
  // add a `name` key to it.
  std::string name = file->info.name && !is_blank(*file->info.name) ? *file->info.name
                                                                    : std::string(fallback_name);
  return std::pair{std::move(name), std::move(*state)};
}

namespace {

// The rows Tab adds at a list's end that no file holds: a blank param, header or form row, and
// a variable, capture or assertion without its name or expression, or a script emptied again,
// which reading drops.
bool blank_variable(const EnvVar &row) { return is_blank(row.key); }
bool blank_script(const RuntimeScript &script) { return is_blank(script.code); }
bool blank_capture(const PostResponseVar &row) { return is_blank(row.name); }
bool blank_assertion(const RuntimeAssertion &row) { return is_blank(row.expression); }

// Tests the same lists with the same predicates as without_blank_rows, and the two must change
// together: a list known only to the other would be stripped only when some other list held a
// blank row.
bool has_blank_rows(const RequestState &r) {
  return std::ranges::any_of(r.params, is_blank_row) ||
         std::ranges::any_of(r.headers, is_blank_row) ||
         std::ranges::any_of(r.form_params, is_blank_row) ||
         std::ranges::any_of(r.vars.pre_request, blank_variable) ||
         std::ranges::any_of(r.vars.post_response, blank_capture) ||
         std::ranges::any_of(r.runtime.assertions, blank_assertion) ||
         std::ranges::any_of(r.runtime.scripts, blank_script);
}

// Works on its own copy, so the caller's request keeps the rows being edited. The tests differ by
// kind: a variable with a value but no name is dropped, a param with a value but no name stays.
RequestState without_blank_rows(RequestState r) {
  for (auto *rows : {&r.params, &r.headers, &r.form_params})
    std::erase_if(*rows, is_blank_row);
  std::erase_if(r.vars.pre_request, blank_variable);
  std::erase_if(r.vars.post_response, blank_capture);
  std::erase_if(r.runtime.assertions, blank_assertion);
  std::erase_if(r.runtime.scripts, blank_script);
  return r;
}

} // namespace

// The plain comparison comes first because stripping copies both requests. If neither side has a
// blank row, stripping would change nothing and the first answer stands.
bool same_but_blank_rows(const RequestState &a, const RequestState &b) {
  if (a == b)
    return true;
  if (!has_blank_rows(a) && !has_blank_rows(b))
    return false;
  return without_blank_rows(a) == without_blank_rows(b);
}

// Gives the new text of the file, nothing when an existing file needs no change, or an error when
// parsing, patching or rendering fails. A new file always gets text or an error. An existing file
// that does not decode as a request has no `o`, so the comparisons below treat its blocks as
// changed.
std::expected<std::optional<std::string>, Error> render_request_file(const RequestFileInput &in) {
  // A blank row is written as nothing: compared without it, it changes no block either.
  std::optional<RequestState> held;
  if (has_blank_rows(in.request))
    held = without_blank_rows(in.request);
  // `r` may refer into `held`, which therefore has to live as long as the function uses `r`. The
  // copy is made only when there are blank rows to strip.
  const RequestState &r = held ? *held : in.request;
  YamlNode root = SELVOR_TRY(root_mapping_from_text(in.existing.value_or("")));
  // The file as read: the patch compares each changed entry with it.
  const YamlNode as_read = root;
  QueryRowsAgainstUrl old_query = QueryRowsAgainstUrl::agree;
  const auto old = in.existing
                       ? decode_existing_request(*in.existing, in.base_auth, in.fallback_name,
                                                 in.unstated_syntax, &old_query)
                       : std::nullopt;
  const RequestState *o = old ? &old->second : nullptr;
  // Must run before the http block is edited below, because it counts the header rows the file
  // came with.
  const std::optional<KeyValue> implied = o ? implied_content_type(*o, root) : std::nullopt;
  // `top` holds changed keys of the root, `http_keys` changed keys inside `http`. Every edit of
  // the tree needs its touch: an edit that is not listed is unknown to the patch, and with both
  // lists empty an existing file is not written at all.
  std::vector<std::string> top;
  std::vector<std::string> http_keys;
  // The place number is no part of the request: a file whose only change it is still changed.
  bool moved = false;

  {
    YamlNode &info = mapping_entry(root, "info");
    if (!old || old->first != in.name) {
      info.set("name", text_node(in.name));
      touch(top, "info");
    }
    // Nothing is touched for these keys: a new file is rendered whole from the tree, without the
    // patch.
    if (!in.existing) {
      info.set("type", text_node("http"));
      if (in.position) {
        info.set("seq", YamlNode::int_value(*in.position));
      }
    } else if (in.keeps_position && in.position) {
      // A missing place number, or one that is not a 64-bit integer, counts as different and is
      // replaced. The kind and the range are tested before as_i64 is called.
      const YamlNode *seq = info.find("seq");
      if (!seq || seq->kind != yaml::YamlKind::integer || !seq->fits_i64() ||
          seq->as_i64() != *in.position) {
        info.set("seq", YamlNode::int_value(*in.position));
        touch(top, "info");
        moved = true;
      }
    }
  }
  {
    YamlNode &http = mapping_entry(root, "http");
    // Normalized before comparing, so " get " against a file's GET is no change.
    const std::string method = ascii_upper(trim_unicode(r.method));
    if (!o || method != o->method) {
      http.set("method", text_node(method));
      touch(http_keys, "method");
    }
    if (!o || r.url != o->url) {
      http.set("url", text_node(r.url));
      touch(http_keys, "url");
    }
    // Rows that only repeat the URL's query are not written into a file that keeps none:
    // reading gives them back from the URL, and a URL edit stays a one-line change.
    const bool rows_derived =
        !http.find("params") && query_rows_follow_url(r.url, r.params, r.path_params);
    // Rows read from the URL rather than from the file are not the file's: unless they follow
    // the URL as written, they are written, or a URL without its query would lose them.
    if (!rows_derived && (!o || old_query != QueryRowsAgainstUrl::agree ||
                          !rows_equal_ignoring_blank(r.params, o->params) ||
                          !rows_equal_ignoring_blank(r.path_params, o->path_params))) {
      // Query and path rows share one list, query rows first, and are told apart by their `type`.
      YamlNode params = YamlNode::sequence_value();
      for (const auto &row : r.params) {
        if (!is_blank_row(row)) {
          params.items.push_back(row_to_yaml(row, "query"));
        }
      }
      for (const auto &row : r.path_params) {
        if (!is_blank_row(row)) {
          params.items.push_back(row_to_yaml(row, "path"));
        }
      }
      set_or_remove_key(http, "params",
                        params.items.empty() ? std::nullopt
                                             : std::optional<YamlNode>(std::move(params)));
      touch(http_keys, "params");
    }
    const std::vector<KeyValue> headers = headers_to_write(r, implied);
    // The implied row is left off the old side just as headers_to_write leaves it off the new one.
    // For a JSON body in a file without headers both sides are empty and no `headers` key appears.
    // `implied` is only set when `o` is and has at least one header, so end() - 1 is a real row.
    if (!o || !rows_equal_ignoring_blank(
                  headers, implied ? std::vector<KeyValue>(o->headers.begin(), o->headers.end() - 1)
                                   : o->headers)) {
      set_or_remove_key(http, "headers", rows_to_yaml(headers));
      touch(http_keys, "headers");
    }
    if (!o || body_differs(r, *o)) {
      set_or_remove_key(http, "body", body_to_yaml(r));
      touch(http_keys, "body");
    }
    // The file names a scheme the record cannot hold, and the record says `none`. Writing that
    // would replace the file's own block, so the block is left as it is.
    const bool unsupported_kept =
        r.auth.kind == AuthKind::none && !r.auth.unsupported_scheme.empty();
    // Still the folder's or collection's auth, in a file that says so: the file goes on saying
    // so. Elsewhere (a new file, a history entry) the scheme is written out as before.
    const bool still_inherited = r.auth.inherited_from && o && o->auth.inherited_from;
    // Both sides go through auth_without_token, so what that leaves out cannot cause a write by
    // itself.
    if (!still_inherited && !unsupported_kept &&
        (!o || auth_without_token(o->auth) != auth_without_token(r.auth))) {
      set_or_remove_key(http, "auth", auth_block_from_state(r.auth));
      touch(http_keys, "auth");
    }
    if (!http_keys.empty()) {
      touch(top, "http");
    }
  }
  if (!o || settings_differ(r.settings, o->settings)) {
    const RequestSettings defaults;
    const bool had_block = root.find("settings") != nullptr;
    // A file without a settings block gets one only when some setting departs from its default.
    // `put` then writes all its keys, defaults too, since `had_block` is false.
    if (had_block || settings_differ(r.settings, defaults)) {
      YamlNode &settings = mapping_entry(root, "settings");
      // A block the file has gains a key only where its value is not what a missing one reads
      // as: one setting edited is one line.
      auto put = [&](std::string_view key, YamlNode value, bool is_default) {
        if (!had_block || settings.find(key) || !is_default)
          settings.set(key, std::move(value));
      };
      const RequestSettings &now = r.settings;
      // Copied before `put` adds entries, so timeout_value does not read from a node of the
      // mapping that is being changed.
      const YamlNode existing_timeout =
          settings.find("timeout") ? *settings.find("timeout") : YamlNode{};
      put("followRedirects", YamlNode::bool_value(now.follow_redirects),
          now.follow_redirects == defaults.follow_redirects);
      put("maxRedirects", YamlNode::uint_value(now.max_redirects),
          now.max_redirects == defaults.max_redirects);
      put("timeout",
          timeout_value(settings.find("timeout") ? &existing_timeout : nullptr, now.timeout_secs),
          now.timeout_secs == defaults.timeout_secs);
      put("verifySsl", YamlNode::bool_value(now.verify_ssl), now.verify_ssl == defaults.verify_ssl);
      put("encodeUrl", YamlNode::bool_value(now.encode_url), now.encode_url == defaults.encode_url);
      // Written only where asked for: a file of a GET that sends no body stays as it was.
      if (now.send_get_body || settings.find("sendGetBody"))
        settings.set("sendGetBody", YamlNode::bool_value(now.send_get_body));
      // A proxy of only white space counts as none and removes the key.
      const std::string proxy(trim_unicode(r.settings.proxy_url));
      set_or_remove_key(settings, "proxy",
                        proxy.empty() ? std::nullopt : std::optional<YamlNode>(text_node(proxy)));
      touch(top, "settings");
    }
  }
  if (!o || r.runtime != o->runtime || r.vars != o->vars) {
    const bool empty = r.runtime.empty() && r.vars.empty();
    const bool old_empty = !o || (o->runtime.empty() && o->vars.empty());
    // Also runs when the old block had content and the new one is empty, so that clearing the last
    // script or variable reaches the tree. Only empty on both sides is skipped.
    if (!(empty && old_empty)) {
      write_runtime_block(root, r.runtime, r.vars, in.unstated_syntax);
      touch(top, "runtime");
    }
  }
  if (!o || r.examples != o->examples) {
    // One changed example rewrites the whole list. When the last one is deleted the key is removed
    // and touched, which lets patch_kept_a_removed_key see whether it is really gone from the
    // text.
    if (!r.examples.empty()) {
      YamlNode list = YamlNode::sequence_value();
      for (const auto &example : r.examples) {
        list.items.push_back(example_to_yaml(example));
      }
      root.set("examples", std::move(list));
      touch(top, "examples");
    } else if (o && !o->examples.empty()) {
      root.remove_moving_last("examples");
      touch(top, "examples");
    }
  }

  if (top.empty() && in.existing) {
    return std::nullopt;
  }
  std::string text;
  // A blank file has no text worth patching and is rendered like a new one.
  if (in.existing && !is_blank(*in.existing)) {
    text = SELVOR_TRY(patch_yaml_text(*in.existing, root, top, http_keys,
                                      in.collection_sequence_offset, &as_read));
    // Two ways the patch can miss: the text no longer decodes as a request, or a removed key is
    // still in it. Either way the document is rendered from the tree, which holds every edit.
    if (!decode_existing_request(text, in.base_auth, in.fallback_name, in.unstated_syntax) ||
        patch_kept_a_removed_key(text, root, top)) {
      text = SELVOR_TRY(render_document_text(root));
    }
  } else {
    text = SELVOR_TRY(render_document_text(root));
  }
  // A block can be touched and still read back the same, such as after an edit to form rows while
  // the body is raw. Then there is nothing to save. A moved request skips this test, because the
  // decoded request does not contain the place number and the change would go unseen.
  if (old && !moved) {
    auto again = decode_existing_request(text, in.base_auth, in.fallback_name, in.unstated_syntax);
    if (again && again->first == old->first && again->second == old->second) {
      return std::nullopt;
    }
  }
  return text;
}

} // namespace selvor::opencollection
