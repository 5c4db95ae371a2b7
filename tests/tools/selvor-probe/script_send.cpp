// selvor-probe script send: one request of a collection folder with its scripts around it.
#include "probe.h"
#include "script_common.h"

#include "domain/opencollection/collection_folder.h"
#include "features/request/send/collection_send.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char *script_send_usage =
    "usage: selvor-probe script send DIR ITEM [--env NAME] [--lines] [--allow-local-files]\n";

// Loads the folder, sends the chosen item, then prints either short lines or one JSON record. A
// folder that can't be read, or a send that returns no result, puts a message on stderr and exits
// 1 with nothing on stdout.
int run_script_send(probe::Args args) {
  if (args.size() < 2) {
    std::fputs(script_send_usage, stderr);
    return 2;
  }
  selvor::send::CollectionSendOptions options;
  bool lines = false;
  // The first two arguments are taken by position, so options are accepted only from the third on.
  // An --env with no name after it falls through to the usage message.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--lines") {
      lines = true;
    } else if (args[i] == "--allow-local-files") {
      options.allow_local_files = true;
    } else if (args[i] == "--env" && i + 1 < args.size()) {
      options.environment = std::string(args[++i]);
    } else {
      std::fputs(script_send_usage, stderr);
      return 2;
    }
  }
  std::filesystem::path dir{std::string(args[0])};
  auto contents = selvor::opencollection::read_collection_folder(dir);
  if (!contents) {
    std::fprintf(stderr, "%s\n", contents.error().message.c_str());
    return 1;
  }
  options.collection_folder = dir;
  // Normalizing the path lets different spellings name the same item: "./users/../login.yml"
  // becomes "oc-login.yml". The generic form keeps forward slashes on every platform.
  std::string item =
      "oc-" + std::filesystem::path(std::string(args[1])).lexically_normal().generic_string();
  auto sent = selvor::send::send_collection_request(contents->collections.front(), item, options);
  if (!sent) {
    std::fprintf(stderr, "%s\n", sent.error().message.c_str());
    return 1;
  }
  const auto &r = sent->response;
  if (lines) {
    // An error of the send as a whole takes precedence over one in the response, so at most one
    // ERROR line is printed.
    if (sent->error)
      std::printf("ERROR %s\n", sent->error->c_str());
    else if (r.error)
      std::printf("ERROR %s\n", r.error->c_str());
    // Skipped is tested first, so a skipped row prints SKIP whatever its passed flag holds.
    for (const auto &t : r.test_results) {
      if (t.skipped)
        std::printf("SKIP %s\n", t.name.c_str());
      else if (t.passed)
        std::printf("PASS %s\n", t.name.c_str());
      else
        std::printf("FAIL %s: %s\n", t.name.c_str(), t.error.value_or("").c_str());
    }
    // The exit status follows sent->error alone; FAIL lines don't change it.
    return sent->error ? 1 : 0;
  }
  nlohmann::ordered_json j;
  nlohmann::ordered_json request;
  request["method"] = sent->sent.method;
  request["url"] = sent->sent.url;
  auto headers = nlohmann::ordered_json::array();
  // Disabled headers are left out, since the record is meant to show what was sent.
  for (const auto &h : sent->sent.headers)
    if (h.enabled)
      headers.push_back({h.key, h.value});
  request["headers"] = headers;
  request["body"] = sent->sent.body;
  j["request"] = request;
  j["status"] = r.status ? nlohmann::ordered_json(*r.status) : nlohmann::ordered_json();
  j["response_error"] = r.error ? nlohmann::ordered_json(*r.error) : nlohmann::ordered_json();
  j["body"] = r.body;
  j["rows"] = probe::test_rows_json(r.test_results);
  auto captures = nlohmann::ordered_json::array();
  // The table is indexed by the numeric value of the capture's target, so its order must match
  // that enum.
  static const char *tiers[] = {"request", "folder", "environment", "collection", "global"};
  // A capture holds a value or an error; the other key is printed as null, so both are present in
  // each row.
  for (const auto &c : sent->captures)
    captures.push_back(
        {{"name", c.name},
         {"tier", tiers[static_cast<int>(c.target)]},
         {"value", c.value ? nlohmann::ordered_json(*c.value) : nlohmann::ordered_json()},
         {"error",
          c.value ? nlohmann::ordered_json() : nlohmann::ordered_json(c.value.error().message)}});
  j["captures"] = captures;
  // Both script phases use the same JSON shape as script run, without its pending part.
  j["before"] = probe::script_result_json(sent->before);
  j["after"] = probe::script_result_json(sent->after);
  j["error"] = sent->error ? nlohmann::ordered_json(*sent->error) : nlohmann::ordered_json();
  std::printf("%s\n", j.dump(2).c_str());
  return sent->error ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("script send",
                     "script send DIR ITEM [--env NAME] [--lines] [--allow-local-files]   send "
                     "one request of a collection folder with its scripts, print what was sent "
                     "and the rows",
                     run_script_send);
