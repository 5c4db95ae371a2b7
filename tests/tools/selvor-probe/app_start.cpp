// selvor-probe app start DIR: the start-up on DIR as the data folder, as JSON.
#include "app_session.h"
#include "probe.h"

#include "domain/records/enum_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <variant>

namespace {

// Goes down into folders, which add only what they hold: a folder with two requests next to a
// single request gives 3.
size_t count_requests(const std::vector<selvor::CollectionNode> &nodes) {
  size_t n = 0;
  for (const auto &node : nodes)
    if (auto *folder = std::get_if<selvor::FolderNode>(&node))
      n += count_requests(folder->children);
    else
      ++n;
  return n;
}

// Collects the state of a session that has started, in one object. `ordered_json` keeps keys in
// the order they are inserted, so the order of the statements here is the order of the output.
nlohmann::ordered_json start_report(probe::AppSession &session) {
  using nlohmann::ordered_json;
  auto &app = session.app();
  ordered_json out;
  ordered_json trace = ordered_json::array();
  // The trace file is read while the app is still running, so lines written at its shutdown can't
  // be in the report.
  for (auto &[label, ms] : session.trace())
    trace.push_back({{"label", label}, {"ms", ms}});
  out["trace"] = trace;
  ordered_json tabs = ordered_json::array();
  for (const auto &t : app.shell.tabs.request_tabs)
    tabs.push_back({{"id", t.id}, {"method", t.request.method}, {"url", t.request.url}});
  out["tabs"] = tabs;
  // No active tab is held as an empty id and comes out as null, so a reader needn't treat "" as a
  // special case.
  out["active_tab"] = app.shell.tabs.active_request_tab_id.empty()
                          ? ordered_json(nullptr)
                          : ordered_json(app.shell.tabs.active_request_tab_id);
  out["next_request_tab_number"] = app.shell.tabs.next_request_tab_number;
  ordered_json workspaces = ordered_json::array();
  for (const auto &w : app.workspaces)
    workspaces.push_back({{"id", w.id}, {"name", w.name}});
  out["workspaces"] = workspaces;
  // Here the absence is an empty optional, which gives null in the same way.
  out["active_workspace"] =
      app.active_workspace_id ? ordered_json(*app.active_workspace_id) : ordered_json(nullptr);
  const auto &l = app.layout;
  out["layout"] = {{"sidebar_width", l.sidebar_width},
                   {"code_panel_width", l.code_panel_width},
                   {"env_panel_width", l.env_panel_width},
                   {"sync_panel_width", l.sync_panel_width},
                   {"response_split_fraction", l.response_split_fraction},
                   {"sidebar_collapsed", l.sidebar_collapsed},
                   {"code_panel_open", l.code_panel_open},
                   {"env_panel_open", l.env_panel_open},
                   {"response_hidden", l.response_hidden}};
  out["sidebar_view"] = std::string(selvor::enum_text(app.sidebar_view));
  out["status"] = app.status_message;
  out["status_is_error"] = app.status_is_error;
  ordered_json library = ordered_json::array();
  // A placeholder is named as such even if it is also header-only, as that flag is tested first.
  // The request count covers the items held in memory at this moment.
  for (const auto &c : app.collections())
    library.push_back({{"id", c.id},
                       {"name", c.name},
                       {"requests", count_requests(c.items)},
                       {"kind", c.placeholder   ? "placeholder"
                                : c.header_only ? "header"
                                                : "collection"}});
  out["library"] = library;
  ordered_json unlocked = ordered_json::array();
  // Only the workspace of each entry is written; the key itself is left out of the output.
  for (const auto &[workspace, key] : app.unlocked_env_keys.all())
    unlocked.push_back(workspace);
  out["unlocked_workspaces"] = unlocked;
  return out;
}

// Returns 2 for wrong arguments and 1 when the session didn't start, which has already put its
// reason on stderr. A status that is an error still returns 0: it is part of the report.
int run_app_start(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe app start DIR\n");
    return 2;
  }
  probe::AppSession session;
  if (!session.start(std::string(args[0])))
    return 1;
  // The JSON is the only thing this function writes to stdout, so the output can be parsed whole.
  std::cout << start_report(session).dump(2) << "\n";
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("app start",
                     "app start DIR           start headless on DIR as data folder, print JSON",
                     run_app_start);
