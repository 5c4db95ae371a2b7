/*
 * Runs an import in a headless session and prints what it did, then opens a second session on the
 * same data folder to show what was kept. The app's import state reports each stage through a
 * hook, while a loop runs the pending tasks and moves the fake clock. Afterwards the storage
 * writer is flushed, so that the list of files matches what the session saved. The exit code comes
 * from the import's final status, unless a session fails to start.
 */
#include "app_session.h"
#include "probe.h"

#include "app/services/collection_storage_services.h"
#include "domain/records/library_tree.h"
#include "features/import/import_dialogs.h"
#include "features/import/import_flow.h"
#include "features/import/import_onboarding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

constexpr const char *usage = "usage: app import PATH --data DIR [--cancel-after MS]\n";

// Taken by value because the collector hands out pointers to mutable requests, while the caller's
// collection is const.
std::size_t request_total(std::vector<CollectionNode> items) {
  std::vector<RequestItem *> requests;
  collect_tree_requests(items, requests);
  return requests.size();
}

// One import through a headless window on the fake clock, moved a millisecond at a time
// until the flow ends; a restart on the same data folder reads the library back.
int run_app_import(probe::Args args) {
  if (args.empty())
    return std::fputs(usage, stderr), 2;
  const fs::path path{std::string(args[0])};
  fs::path data;
  std::optional<long> cancel_after;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A flag in last place has no value to take, so it falls through to the usage message.
    if (args[i] == "--data" && i + 1 < args.size())
      data = std::string(args[++i]);
    else if (args[i] == "--cancel-after" && i + 1 < args.size())
      cancel_after = std::stol(std::string(args[++i]));
    else
      return std::fputs(usage, stderr), 2;
  }
  if (data.empty())
    return std::fputs(usage, stderr), 2;

  // Declared outside the block so that it outlives the first session, which must be gone before
  // the second one starts on the same folder.
  int code = 0;
  {
    probe::AppSession session;
    if (!session.start(data))
      return 1;
    SelvorApp &app = session.app();
    auto *service = dynamic_cast<ImportOnboarding *>(app.services.onboarding.get());
    if (!service)
      return std::fputs("selvor-probe: this build has no import service\n", stderr), 1;
    const std::shared_ptr<ImportState> state = service->state();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The printed times are real elapsed time, not the fake clock's. The hook refers to `start` in
    // this block, so it is cleared again below before the block ends.
    state->stage_entered = [&](const ImportFlow &flow) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::printf("stage %u %s at %.1f ms\n", flow.stage,
                  std::string(import_stage_label(flow.stage)).c_str(), ms);
    };
    auto &test = session.test();
    test.run_until_parked();
    // A zero or negative delay cancels before any import has begun; zero cancels once more right
    // after the start, before the loop runs a task.
    if (cancel_after && *cancel_after <= 0)
      cancel_import(app);
    begin_import(app, state, path);
    if (cancel_after && *cancel_after == 0)
      cancel_import(app);
    // At most 60,000 steps of 1 ms, so a flow that never ends stops the loop after a minute of
    // fake time. With --cancel-after 5 the first cancel comes after five steps, and it repeats
    // while the flow is still open.
    for (long ms = 0; app.shell.overlays.import_flow && ms < 60'000; ++ms) {
      test.run_until_parked();
      if (cancel_after && ms >= *cancel_after && app.shell.overlays.import_flow)
        cancel_import(app);
      test.advance_clock(std::chrono::milliseconds(1));
    }
    test.run_until_parked();
    state->stage_entered = nullptr;
    std::printf("status: %s%s\n", app.status_message.c_str(),
                app.status_is_error ? " (error)" : "");
    if (state->report) {
      std::printf("report: %s\n", state->report->source_label.c_str());
      std::fputs(shell::import_summary_text(*state->report).c_str(), stdout);
    }
    // Queued writes must reach the disk before the folder is listed.
    app.services.storage->flush_storage_writer();
    std::vector<std::string> files;
    const fs::path imported = data / "imported-collections";
    std::error_code ec;
    if (fs::is_directory(imported, ec))
      for (const auto &entry : fs::recursive_directory_iterator(imported, ec))
        if (entry.is_regular_file())
          files.push_back(entry.path().lexically_relative(data).generic_string());
    // Directory iteration has no fixed order; sorting keeps the output the same from run to run.
    std::sort(files.begin(), files.end());
    std::printf("files written: %zu\n", files.size());
    for (const auto &f : files)
      std::printf("  %s\n", f.c_str());
    code = app.status_is_error ? 1 : 0;
  }
  probe::AppSession again;
  if (!again.start(data))
    return 1;
  std::printf("after a restart:\n");
  for (const auto &c : again.app().collections()) {
    std::printf("  %s: %zu request(s)\n", c.name.c_str(), request_total(c.items));
    // The files the requests send, as they come back from the folder and this computer's paths.
    std::vector<CollectionNode> items = c.items;
    std::vector<RequestItem *> requests;
    collect_tree_requests(items, requests);
    for (const RequestItem *r : requests)
      if (r->request.body_mode == BodyMode::binary_file)
        std::printf("    %s: body file \"%s\"\n", r->name.c_str(), r->request.binary_file.c_str());
  }
  return code;
}

} // namespace

SELVOR_PROBE_COMMAND("app import",
                     "app import PATH --data DIR [--cancel-after MS]   import through a "
                     "headless window, print the stages, status, report and files; restart",
                     run_app_import);
