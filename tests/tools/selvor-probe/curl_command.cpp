// selvor-probe curl parse / curl request: a pasted curl command as the parser and the paste
// read it.
#include "probe.h"

#include "domain/import/curl/curl_command.h"
#include "domain/import/curl/curl_request.h"
#include "domain/json/writer.h"
#include "domain/records/request_json.h"

#include <cstdio>
#include <expected>
#include <string>

namespace {

using namespace selvor;

// An absent text becomes null, so it can be told from one that is present but empty, which becomes
// "".
void optional_text(JsonWriter &w, std::string_view name, const std::optional<std::string> &v) {
  w.key(name);
  if (v)
    w.string(*v);
  else
    w.null();
}

void write_json(JsonWriter &w, const curl::CurlCommand &c) {
  w.begin_object();
  w.key("method");
  w.string(c.method);
  w.key("url");
  w.string(c.url);
  w.key("headers");
  w.begin_array();
  for (const auto &h : c.headers) {
    // Each header is a pair in an array instead of a key in an object, so order and repeated names
    // survive: X: 1 and X: 2 give [["X","1"],["X","2"]].
    w.begin_array();
    w.string(h.name);
    w.string(h.value);
    w.end_array();
  }
  w.end_array();
  w.key("form_fields");
  w.begin_array();
  for (const auto &f : c.form_fields) {
    w.begin_object();
    w.key("is_file");
    w.boolean(f.is_file);
    w.key("name");
    w.string(f.name);
    w.key("value");
    w.string(f.value);
    w.end_object();
  }
  w.end_array();
  optional_text(w, "body", c.body);
  optional_text(w, "query", c.query);
  w.key("basic_auth");
  if (c.basic_auth) {
    w.begin_object();
    w.key("user");
    w.string(c.basic_auth->user);
    w.key("password");
    w.string(c.basic_auth->password);
    w.end_object();
  } else {
    w.null();
  }
  w.key("json_body");
  w.boolean(c.json_body);
  w.key("data_files");
  w.begin_array();
  for (const auto &f : c.data_files)
    w.string(f);
  w.end_array();
  w.key("not_carried");
  w.begin_array();
  for (const auto &o : c.not_carried)
    w.string(o);
  w.end_array();
  w.end_object();
}

// Lets finish print a request through the same call as a parsed command. Both overloads must stay
// above finish: its call finds names in this unnamed namespace only if they are declared before
// the template.
void write_json(JsonWriter &w, const RequestState &r) { write_value(w, r); }

// The value as JSON, or the message and exit status 1.
template <class T> int finish(const std::expected<T, selvor::Error> &out) {
  if (!out) {
    std::fprintf(stderr, "%s\n", out.error().message.c_str());
    return 1;
  }
  JsonWriter w;
  write_json(w, *out);
  std::printf("%s\n", w.text().c_str());
  return 0;
}

// The whole command has to arrive as one argument, so it must be quoted in the shell: an unquoted
// curl -v URL comes in as three arguments and gets the usage text.
int parse(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe curl parse 'CMD'\n", stderr);
    return 2;
  }
  return finish(curl::parse_curl_command(args[0]));
}

int request(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe curl request 'CMD'\n", stderr);
    return 2;
  }
  // The paste holds a status text beside the request, so its type doesn't fit finish. Both the
  // error and the request are wrapped again as a RequestState result, which gives this command the
  // same output and exit status as parse.
  auto paste = curl::paste_from_curl(args[0]);
  if (!paste)
    return finish(std::expected<RequestState, selvor::Error>(std::unexpected(paste.error())));
  // The status line the paste shows goes to stderr; stdout stays the request.
  std::fprintf(stderr, "status: %s\n", paste->status.c_str());
  return finish(std::expected<RequestState, selvor::Error>(std::move(paste->request)));
}

} // namespace

SELVOR_PROBE_COMMAND("curl parse",
                     "curl parse 'CMD'        print the curl command as the parser reads it",
                     parse);
SELVOR_PROBE_COMMAND("curl request",
                     "curl request 'CMD'      print the request a pasted curl command gives",
                     request);
