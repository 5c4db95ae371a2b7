#include "probe.h"
#include "sync_common.h"

#include "domain/sync/remote_branches.h"
#include "domain/sync/sync_files.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view usage =
    "usage: selvor-probe sync branches DATA\n"
    "  fetches the connected repository and lists its branches with their workspace names\n";

int run(probe::Args args) {
  if (args.empty()) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(args[0]);
  auto remote = load_sync_remote(sync_remote_path(data));
  Json out;
  if (!remote) {
    out["error"] = true;
    out["notice"] = "No repo connected yet";
    std::puts(out.dump(2).c_str());
    return 1;
  }
  probe::GitRunLog log;
  auto listed = sync::list_remote_branches_job(*remote, sync::SyncPaths::of(data));
  out["error"] = !listed;
  if (!listed) {
    out["notice"] = listed.error();
  } else {
    out["branches"] = Json::array();
    for (const auto &b : listed->branches) {
      auto name = listed->workspace_names.find(b);
      out["branches"].push_back(
          {{"branch", b},
           {"workspace",
            name == listed->workspace_names.end() ? Json(nullptr) : Json(name->second)}});
    }
  }
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return listed ? 0 : 1;
}

SELVOR_PROBE_COMMAND("sync branches", usage, run);

} // namespace
