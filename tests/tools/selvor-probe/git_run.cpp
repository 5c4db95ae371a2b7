/*
 * Runs one git operation through the app's own panel code, without a user, and prints what came of
 * it as JSON. The app session starts on a temporary data directory with a single collection linked
 * to the target directory, and the panel is refreshed before the operation begins. A loop then
 * drives the app until the panel is idle, answering credential prompts from the command line. The
 * recorder gathers git's argument lists and exit codes meanwhile, guarded by a mutex.
 */
#include "app_session.h"
#include "probe.h"

#include "core/unix_socket/askpass_server.h"
#include "domain/git/git_runner.h"
#include "features/git/git_draft.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_refresh.h"
#include "support/process.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace cg = selvor::collection_git;
using Json = nlohmann::ordered_json;

constexpr std::string_view usage =
    "usage: selvor-probe git run DIR OP [ARG...] [--answer TEXT]...\n"
    "  OP: commit MSG | amend [MSG] | discard PATH... | init | stash [MODE [MSG]] |\n"
    "      stash-pop [N] | stash-apply N | stash-drop N | branch NAME | switch NAME |\n"
    "      delete-branch NAME | remote-add NAME URL | fetch | fetch-all | pull [--rebase] |\n"
    "      push [REMOTE] | force-push | publish URL | uncommit | ignore PATH | exclude PATH |\n"
    "      stage PATH... | unstage PATH...\n";

// An index past the end gives the fallback, so "stash" without MODE starts with mode 0.
std::size_t number(const std::vector<std::string> &a, std::size_t i, std::size_t fallback) {
  return i < a.size() ? std::stoul(a[i]) : fallback;
}

// Starts the operation; false for an unknown name or missing arguments.
bool start(selvor::SelvorApp &app, const std::string &op, const std::vector<std::string> &a) {
  // Counts the words after OP. A known name with too few of them fails its own test, falls through
  // the whole chain and returns false like an unknown name.
  auto need = [&](std::size_t n) { return a.size() >= n; };
  if (op == "commit" && need(1)) {
    cg::set_commit_message(app, a[0]);
    cg::start_commit(app);
  } else if (op == "amend") {
    // Without MSG the draft message is left as the panel has it, and the commit starts with that.
    if (need(1))
      cg::set_commit_message(app, a[0]);
    cg::set_commit_amend(app, true);
    cg::start_commit(app);
  } else if (op == "discard" && need(1)) {
    // The ask call only raises the question; the confirmation call right after it stands in for
    // the user's yes. The order matters, as in stash-drop and force-push.
    cg::ask_discard(app, a);
    cg::run_git_confirmation(app);
  } else if (op == "init") {
    cg::start_init(app);
  } else if (op == "stash") {
    if (need(2))
      app.shell.field_texts[selvor::FieldKind::GitStashMessage] = a[1];
    cg::start_stash(app, static_cast<int>(number(a, 0, 0)));
  } else if (op == "stash-pop") {
    // With N the given stash is restored, otherwise the latest. The last argument is what
    // separates a pop (true) from an apply (false).
    if (need(1))
      cg::start_stash_restore(app, "Restoring stash", number(a, 0, 0), true);
    else
      cg::restore_latest_stash(app);
  } else if (op == "stash-apply" && need(1)) {
    cg::start_stash_restore(app, "Applying stash", number(a, 0, 0), false);
  } else if (op == "stash-drop" && need(1)) {
    cg::ask_drop_stash(app, number(a, 0, 0));
    cg::run_git_confirmation(app);
  } else if (op == "branch" && need(1)) {
    cg::start_create_branch(app, a[0]);
  } else if (op == "switch" && need(1)) {
    cg::start_switch_branch(app, a[0]);
  } else if (op == "delete-branch" && need(1)) {
    cg::start_delete_branch(app, a[0], false);
  } else if (op == "remote-add" && need(2)) {
    cg::start_add_remote(app, a[0], a[1]);
  } else if (op == "fetch" || op == "fetch-all") {
    cg::start_fetch(app, op == "fetch-all");
  } else if (op == "pull") {
    cg::start_pull(app, need(1) && a[0] == "--rebase");
  } else if (op == "push") {
    cg::start_push(app, need(1) ? std::optional<std::string>(a[0]) : std::nullopt);
  } else if (op == "force-push") {
    cg::ask_force_push(app);
    cg::run_git_confirmation(app);
  } else if (op == "publish" && need(1)) {
    // publish_to_remote_url receives only the app, so the panel state and the URL field have to be
    // filled in before the call.
    selvor::collection_git::panel(app).no_remote = true;
    app.shell.field_texts[selvor::FieldKind::GitRemoteUrl] = a[0];
    cg::publish_to_remote_url(app);
  } else if (op == "uncommit") {
    // A pushed commit asks first: the probe answers yes, as for the other confirmations.
    cg::request_uncommit(app);
    cg::run_git_confirmation(app);
  } else if ((op == "ignore" || op == "exclude") && need(1)) {
    cg::start_ignore(app, a[0], op == "exclude");
  } else if ((op == "stage" || op == "unstage") && need(1)) {
    cg::queue_staging(app, a, op == "stage");
  } else {
    return false;
  }
  return true;
}

// Returns 2 for bad usage, and 1 when the session does not start or the operation does not end in
// time. An operation that ends with an error notice still returns 0, so callers must look at
// "error" and "runs" in the JSON.
int run_git_run(probe::Args args) {
  std::vector<std::string> words;
  std::deque<std::string> answers;
  // Answers may be given anywhere on the line and keep their order; the other words form DIR, OP
  // and its arguments.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answer" && i + 1 < args.size())
      answers.emplace_back(args[++i]);
    else
      words.emplace_back(args[i]);
  }
  if (words.size() < 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  // The collection's link is an absolute path, so a relative DIR is resolved against the working
  // directory first, and "." and ".." parts are folded: "/w/a/../repo" becomes "/w/repo".
  const std::string dir = std::filesystem::absolute(words[0]).lexically_normal().string();
  const std::string op = words[1];
  const std::vector<std::string> op_args(words.begin() + 2, words.end());

  std::mutex runs_mutex;
  Json runs = Json::array();
  // The callback holds references to runs and runs_mutex, so both must outlive its use. Every
  // access to runs while it is installed takes the lock.
  selvor::git::set_git_run_recorder([&](const selvor::git::GitRunRecord &r) {
    std::lock_guard lock(runs_mutex);
    runs.push_back({{"argv", r.argv}, {"exit_code", r.exit_code}});
  });
  selvor::set_askpass_program(probe::built_selvor().string());

  // Declared before the session, so it is destroyed after it and the directory exists for as long
  // as the app does.
  support::TempDir data;
  probe::AppSession session;
  if (!session.start(data.path()))
    return 1;
  auto &app = session.app();
  selvor::LibraryCollection target;
  target.id = "probe-git-target";
  target.name = std::filesystem::path(dir).filename().string();
  target.linked_path = dir;
  selvor::collections_mut(app).push_back(target);
  // Opening the panel, asking for a full refresh and polling once lets the panel read the
  // repository before the operation starts from that state.
  selvor::collection_git::panel(app).panel_open = true;
  selvor::collection_git::panel(app).refresh_full_requested = true;
  cg::poll_git_status(app);
  session.test().run_until_parked();
  {
    // Forgets the git runs recorded while the panel was opening, so that the output starts with
    // those of the operation.
    std::lock_guard lock(runs_mutex);
    runs = Json::array();
  }

  if (!start(app, op, op_args)) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  Json prompts = Json::array();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    session.test().run_until_parked();
    // A prompt is handled before the test for the end. With one --answer and two prompts, the
    // first is submitted and the second cancelled; both are listed in "prompts". Without a label
    // the title is empty and masked is false.
    if (selvor::collection_git::panel(app).credential_prompt) {
      auto label = selvor::shell::git_prompt_label(app.services.git->git_modals_view(app).prompt);
      prompts.push_back({{"prompt", *selvor::collection_git::panel(app).credential_prompt},
                         {"title", label ? label->title : ""},
                         {"masked", label && label->secret}});
      if (answers.empty()) {
        cg::cancel_git_prompt(app);
      } else {
        app.shell.field_texts[selvor::FieldKind::GitSecret] = answers.front();
        answers.pop_front();
        cg::submit_git_prompt(app);
      }
      // Goes round again so that the app can act on the answer before its state is judged.
      continue;
    }
    // Staging has its own flag apart from the operation, so both must be clear before the results
    // are read.
    if (!selvor::collection_git::panel(app).operation &&
        !selvor::collection_git::panel(app).staging_running)
      break;
    // Tested only after the idle check, so an operation that has just finished is not reported as
    // stuck.
    if (std::chrono::steady_clock::now() > deadline) {
      std::fputs("selvor-probe: the operation did not end\n", stderr);
      return 1;
    }
    // Being parked does not mean the operation has ended, so the loop waits briefly before it
    // looks again instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Removes the callback before the results are collected, as it refers to local variables of this
  // function.
  selvor::git::set_git_run_recorder({});
  const auto &git = selvor::collection_git::panel(app);
  Json out;
  out["operation"] = op;
  out["notice"] = git.notice ? Json(*git.notice) : Json(nullptr);
  // The flag alone is not enough: an error is reported only together with a notice.
  out["error"] = git.notice_is_error && git.notice.has_value();
  out["details"] = git.remote_output ? Json(*git.remote_output) : Json(nullptr);
  out["no_remote"] = git.no_remote;
  out["focused_remote_url"] =
      app.shell.focus.focused_field == selvor::FieldId::of(selvor::FieldKind::GitRemoteUrl);
  out["commit_message"] = cg::commit_message(app);
  out["commit_amend"] = git.commit_amend;
  out["prompts"] = std::move(prompts);
  {
    std::lock_guard lock(runs_mutex);
    out["runs"] = runs;
  }
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("git run",
                     "git run DIR OP [ARG...] [--answer TEXT]...  one git panel operation",
                     run_git_run);

// Finds the app binary beside the running probe through Linux's /proc: "/b/selvor-probe" leads to
// "/b/selvor". If the link cannot be read, the path is empty and the result is the relative name
// "selvor".
std::filesystem::path probe::built_selvor() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path() / "selvor";
}
