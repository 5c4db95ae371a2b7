/*
 * Sends one request described by a JSON file and prints the response as a JSON object. The request
 * must parse fully and pass the local-file gate before the exchange starts, so a refusal causes no
 * network traffic. Bad usage exits 2; unreadable input, a refusal or a failed exchange exits 1.
 */
#include "probe.h"

#include "core/transport/exchange.h"
#include "domain/json/json.h"
#include "domain/records/request_json.h"
#include "features/request/send/local_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Reads one request in its JSON form, sends it and prints the response record as JSON.
int run_send(probe::Args args) {
  // The flag counts only as the second of two arguments; any other second argument leads to the
  // usage message.
  const bool allow_local_files = args.size() == 2 && args[1] == "--allow-local-files";
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !allow_local_files)) {
    std::fputs("usage: selvor-probe send REQUEST.json [--allow-local-files]\n", stderr);
    return 2;
  }
  std::ifstream in{std::string(args[0]), std::ios::binary};
  if (!in) {
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  selvor::JsonReader reader(source);
  auto request = selvor::read_request_state(reader);
  if (request) {
    // finish runs only after a successful read, and its error replaces the request, so one branch
    // below reports both kinds of failure.
    if (auto end = reader.finish(); !end)
      request = std::unexpected(end.error());
  }
  if (!request) {
    std::fprintf(stderr, "%s\n", request.error().text().c_str());
    return 1;
  }
  selvor::send::LocalFileGate gate({}, allow_local_files);
  if (auto refused = gate.refuse(*request)) {
    std::fprintf(stderr, "%s; pass --allow-local-files to read local files\n", refused->c_str());
    return 1;
  }
  auto result = selvor::transport::perform_exchange(*request, std::nullopt);
  const auto &r = result.record;
  selvor::JsonWriter w;
  w.begin_object();
  w.key("status");
  // A missing status is written as null, so the key is present even when no response arrived.
  if (r.status)
    w.number(*r.status);
  else
    w.null();
  w.key("status_text");
  w.string(r.status_text);
  w.key("ok");
  w.boolean(r.ok);
  w.key("error");
  if (r.error)
    w.string(*r.error);
  else
    w.null();
  w.key("headers");
  w.begin_array();
  // Name and value pairs keep the header order and any repeated names.
  for (const auto &h : r.headers) {
    w.begin_array();
    w.string(h.name);
    w.string(h.value);
    w.end_array();
  }
  w.end_array();
  w.key("body");
  w.string(r.body);
  w.key("size_bytes");
  w.number(r.size_bytes);
  w.key("duration_ms");
  w.number(r.duration_ms);
  w.end_object();
  std::printf("%s\n", w.text().c_str());
  // An HTTP error status alone doesn't decide the exit code; only the record's error does.
  return r.error ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("send",
                     "send REQUEST.json [--allow-local-files]       send one request, print the "
                     "response record",
                     run_send);
