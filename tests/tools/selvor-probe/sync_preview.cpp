/*
 * Lists what a push would change, as JSON, by comparing the data folder with the branch as last
 * fetched. It needs no app session: the saved remote supplies the scope, and the preview job is
 * called directly on the folder. Every entry becomes a row with its category, kind of change and
 * optional names, plus details where there are some. The exit code is 0 when the comparison
 * worked, even if it found no entries.
 */
#include "probe.h"
#include "sync_common.h"

#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"
#include "features/sync/change_preview.h"
#include "features/sync/pull_apply.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace selvor;

constexpr std::string_view usage =
    "usage: selvor-probe sync preview DATA WORKSPACE_ID|-\n"
    "  what a push of the workspace would change on its branch as last fetched (nothing is\n"
    "  fetched or written to the repository)\n";

// The switch has no default label, so a compiler can warn about a new enumerator; the final return
// serves values outside the listed ones.
const char *change_name(sync::EntryChange c) {
  switch (c) {
  case sync::EntryChange::added:
    return "added";
  case sync::EntryChange::changed:
    return "changed";
  case sync::EntryChange::removed:
    return "removed";
  }
  return "";
}

Json optional_text(const std::optional<std::string> &t) { return t ? Json(*t) : Json(nullptr); }

int run_sync_preview(probe::Args args) {
  if (args.size() < 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(args[0]);
  const auto named = probe::workspace_argument(data, std::string(args[1]));
  if (!named)
    return 1;
  const std::string &workspace = *named;
  auto remote = load_sync_remote(sync_remote_path(data));
  const std::string branch = persistence::path_safe_name(workspace);
  probe::GitRunLog log;
  // The collections kept in the program's own folders are on the branch too: left out, the
  // preview would list each of them as removed.
  const auto own = sync::own_collections_on_disk(data, workspace);
  // The working name is the branch with a prefix: a branch called "team" gives "work--team".
  // Without a saved remote the default scope is used, so a preview is possible on a folder that
  // was never connected.
  auto entries = sync::preview_changes_job(data, branch, "work--" + branch,
                                           remote ? remote->scope : SyncScope{}, std::nullopt, true,
                                           own.get());
  Json out;
  out["error"] = !entries;
  if (!entries) {
    out["notice"] = entries.error().message;
  } else {
    out["entries"] = Json::array();
    for (const auto &e : *entries) {
      Json row{{"category", e.category},
               {"change", change_name(e.change)},
               {"id", optional_text(e.id)},
               {"label", optional_text(e.label)},
               {"collection", optional_text(e.collection)}};
      // "details" is left out of the row when there are none, so readers must treat the key as
      // optional.
      if (!e.details.empty()) {
        row["details"] = Json::array();
        // A push replaces the branch's value with the local one, hence remote is "before" and
        // local is "after".
        for (const auto &d : e.details)
          row["details"].push_back({{"key", d.key},
                                    {"before", optional_text(d.remote_preview)},
                                    {"after", optional_text(d.local_preview)}});
      }
      out["entries"].push_back(std::move(row));
    }
  }
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return entries ? 0 : 1;
}

SELVOR_PROBE_COMMAND("sync preview", usage, run_sync_preview);

} // namespace
