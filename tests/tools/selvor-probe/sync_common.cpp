/*
 * Holds what the sync commands share: waiting for background work, starting on a given workspace,
 * and running one operation from arguments to JSON report. run_sync_operation starts a session,
 * connects to a URL when one is given, calls the command's own step and reports the state
 * afterwards. Work continues in the background after each call, so every step is followed by
 * settle_sync before its result is read.
 */
#include "sync_common.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "features/sync/app_git_sync.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace probe {

void settle_sync(AppSession &session, std::deque<std::string> *answers) {
  selvor::SelvorApp &app = session.app();
  auto &sync = *app.services.git_sync;
  // The cast gives null for another implementation of the service; the wait then goes by the sync
  // state alone.
  auto running = std::dynamic_pointer_cast<selvor::sync::AppGitSync>(app.services.git_sync);
  // With 10 ms of sleep a round, 30000 rounds come to about 300 seconds. After that the function
  // returns without telling the caller that work was still running.
  for (int i = 0; i < 30000; ++i) {
    session.test().run_until_parked();
    if (sync.sync_secret_prompt_shown(app)) {
      // The git behind the question waits for it: with no answer left nothing more happens.
      if (!answers || answers->empty())
        break;
      app.shell.field_texts[selvor::FieldKind::SyncSecret] = std::move(answers->front());
      answers->pop_front();
      sync.submit_sync_secret(app);
      // An answer can lead straight to the next question, so the loop looks again without
      // sleeping.
      continue;
    }
    const auto s = sync.sync_settings_view(app).state;
    // States 1, 4 and 9 are connecting, running and working in step_name. Jobs are checked as
    // well, since one can still be running when the state shows none of these.
    if (s != 1 && s != 4 && s != 9 && !(running && running->jobs_running()))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  session.test().run_until_parked();
}

std::optional<std::string> workspace_argument(const std::filesystem::path &data,
                                              const std::string &argument) {
  if (argument != "-")
    return argument;
  AppSession session;
  if (!session.start(data))
    return std::nullopt;
  selvor::SelvorApp &app = session.app();
  if (!app.active_workspace_id) {
    std::fputs("selvor-probe: the data folder has no workspace\n", stderr);
    return std::nullopt;
  }
  // The session ends with this function, so the workspace is saved and the writer flushed before
  // its id is handed out.
  app.services.storage->save_profile_tree(app);
  app.services.storage->flush_storage_writer();
  return app.active_workspace_id;
}

bool start_on_workspace(AppSession &session, const std::filesystem::path &data,
                        const std::string &workspace) {
  if (!session.start(data))
    return false;
  const auto &active = session.app().active_workspace_id;
  // The active workspace is only compared, not switched; a data folder with no active workspace
  // also ends in the message below.
  if (active == workspace)
    return true;
  std::fprintf(stderr, "selvor-probe: the active workspace is %s, not %s\n",
               active.value_or("none").c_str(), workspace.c_str());
  return false;
}

} // namespace probe

#include "probe.h"

#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/unix_socket/askpass_server.h"
#include "domain/persistence/data_layout.h"
#include "domain/sync/sync_files.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace probe {
namespace {

// The position in the table is the state number: 0 is "idle", 13 is "turn off", and 14 or more
// gives "unknown". A new state has to be added at its own position.
const char *step_name(std::uint8_t step) {
  static constexpr const char *names[] = {
      "idle",    "connecting",   "first sync choice", "settings choice",
      "running", "git question", "no repo",           "set up",
      "unlock",  "working",      "recovery key",      "change password",
      "reset",   "turn off"};
  return step < std::size(names) ? names[step] : "unknown";
}

} // namespace

int run_sync_operation(std::span<const std::string_view> args, std::string_view usage,
                       const std::function<void(SyncOperation &)> &op) {
  using Json = nlohmann::ordered_json;
  std::vector<std::string> positional, secrets;
  std::deque<std::string> answers;
  std::optional<std::string> url;
  // Options may stand anywhere among the positionals. Lines from several secret files are joined
  // in order, while a repeated --url replaces the earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--secret-file" && i + 1 < args.size()) {
      std::ifstream in{std::string(args[++i])};
      for (std::string line; std::getline(in, line);)
        secrets.push_back(line);
    } else if (args[i] == "--answer" && i + 1 < args.size()) {
      answers.emplace_back(args[++i]);
    } else if (args[i] == "--url" && i + 1 < args.size()) {
      url = std::string(args[++i]);
    } else {
      positional.emplace_back(args[i]);
    }
  }
  if (positional.size() < 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::filesystem::path data(positional[0]);
  std::string workspace = positional[1];
  AppSession session;
  // "-": the workspace the program starts on, saved so that the next run finds it.
  if (workspace == "-" ? !session.start(data) : !start_on_workspace(session, data, workspace))
    return 1;
  selvor::SelvorApp &app = session.app();
  if (workspace == "-") {
    // From here on the real id replaces "-", because the branch name and the report are both
    // derived from it.
    workspace = app.active_workspace_id.value_or("");
    app.services.storage->save_profile_tree(app);
  }
  auto &sync = *app.services.git_sync;
  // Created after the session has started, so the report covers the git runs of the connection and
  // the operation.
  GitRunLog log;
  // Git's questions come from git running the program itself as its askpass helper.
  selvor::set_askpass_program(probe::built_selvor().string());
  // All waits draw on the same queue, so an answer used up while connecting is no longer there for
  // the operation.
  auto settle = [&] { settle_sync(session, &answers); };
  if (url) {
    app.services.storage->save_profile_tree(app);
    // submit_sync_remote takes no URL argument; the address reaches it through the text field,
    // which must be filled first.
    app.shell.field_texts[selvor::FieldKind::SyncRemoteUrl] = *url;
    sync.submit_sync_remote(app);
    settle();
  }
  // The first two positionals are DATA and WORKSPACE_ID; the size check above makes the + 2 valid,
  // and rest may be empty.
  SyncOperation operation{
      app, sync, std::move(secrets), {positional.begin() + 2, positional.end()}, settle};
  op(operation);
  // Keys unlocked or sealed by the step are saved on a thread of their own, started only once
  // the step's job (the slow key derivation) is back: the wait comes after that, or a loaded
  // machine ends the process before the save and the next command finds no key.
  settle();
  app.unlocked_env_keys.wait_for_saves();
  settle();
  app.services.storage->flush_storage_writer();
  const auto view = sync.sync_settings_view(app);
  const std::string branch = selvor::persistence::path_safe_name(workspace);
  std::optional<selvor::SyncBase> base;
  // A base is looked up by remote and branch together, so without a remote there is none and the
  // report shows null.
  if (view.remote_url)
    base = selvor::find_sync_base(selvor::sync_bases_path(data), *view.remote_url, branch);
  Json out;
  out["workspace"] = workspace;
  out["step"] = step_name(view.state);
  out["notice"] = view.message ? Json(*view.message) : Json(nullptr);
  out["status"] = app.status_message;
  out["error"] = app.status_is_error;
  out["base"] = base ? Json(base->sha) : Json(nullptr);
  // The step text is reported as a recovery key only in state 10, the recovery key step.
  out["recovery_key"] = view.state == 10 && view.step_text ? Json(*view.step_text) : Json(nullptr);
  out["environments"] = view.scope.environments;
  out["git"] = log.take();
  std::puts(out.dump(2).c_str());
  return app.status_is_error ? 1 : 0;
}

} // namespace probe
