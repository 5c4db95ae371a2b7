#include "probe.h"
#include "sync_common.h"

#include "domain/sync/sync_files.h"
#include "domain/sync/sync_push.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view usage =
    "usage: selvor-probe sync delete DATA BRANCH\n"
    "  deletes the branch from the connected repository, for every machine\n";

int run(probe::Args args) {
  if (args.size() < 2) {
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
  auto deleted =
      sync::delete_remote_branch_job(*remote, sync::SyncPaths::of(data), std::string(args[1]));
  out["error"] = !deleted;
  out["notice"] = deleted ? *deleted : deleted.error();
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return deleted ? 0 : 1;
}

SELVOR_PROBE_COMMAND("sync delete", usage, run);

} // namespace
