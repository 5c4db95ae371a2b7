#pragma once

#include "core/unix_socket/askpass_server.h"
#include "domain/git/git_repo.h"
#include "features/git/git_draft.h"
#include "features/git/git_modals.h"
#include "features/git/git_operations.h"
#include "features/git/git_refresh.h"
#include "tests/features/sidebar/started_window.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace selvor::testing {

// The started program with one linked collection on a repository the test builds, every git
// run recorded.
struct GitPanelWindow {
  // The repositories outlive the window: the app's last writes at shutdown land in their folders.
  git::testing::GitRepo repo;
  std::deque<git::testing::GitRepo> other_repos;
  std::deque<support::TempDir> other_folders;
  StartedWindow window;
  std::mutex runs_mutex;
  std::vector<std::string> runs;
  // Questions git asked, and whether the dialog masked the answer.
  std::vector<std::pair<std::string, bool>> prompts;
  std::deque<std::optional<std::string>> answers;

  GitPanelWindow() {
    git::set_git_run_recorder([this](const git::GitRunRecord &r) {
      std::string line;
      for (const auto &a : r.argv)
        line += (line.empty() ? "" : " ") + a;
      std::lock_guard lock(runs_mutex);
      runs.push_back(line);
    });
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    set_askpass_program((self.parent_path().parent_path() / "bin" / "selvor").string());
  }
  ~GitPanelWindow() {
    git::set_git_run_recorder({});
    set_askpass_program({});
  }
  SelvorApp &app() { return window.app(); }
  git::testing::GitRepo &another_repo() { return other_repos.emplace_back(); }
  support::TempDir &another_folder() { return other_folders.emplace_back(); }

  // A collection linked to the folder, joining the library without becoming the target.
  void add_linked(const std::filesystem::path &folder, const std::string &id) {
    LibraryCollection c;
    c.id = id;
    c.name = folder.filename().string();
    c.linked_path = folder.string();
    collections_mut(app()).push_back(c);
  }
  void link(const std::filesystem::path &folder, const std::string &id = "c1") {
    add_linked(folder, id);
    collection_git::switch_git_target(app(), id);
    collection_git::panel(app()).panel_open = true;
    refresh();
  }
  // One commit of "a.yml", then the shell line `setup` in the repository, then linked.
  void link_after(const std::string &setup) {
    repo.write("a.yml", "a\n");
    repo.commit("one", 1700000000);
    repo.run(setup);
    link(repo.root);
  }
  // Also draws again: a test that set the panel's state by hand has asked for no frame.
  void refresh() {
    collection_git::panel(app()).refresh_full_requested = true;
    collection_git::poll_git_status(app());
    window.window().window().refresh();
    window.settle();
  }
  std::vector<std::string> take_runs() {
    std::lock_guard lock(runs_mutex);
    return std::exchange(runs, {});
  }
  // Runs the program until the operation ends, answering git's questions from `answers`
  // (none: cancel).
  void finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
      window.test().run_until_parked();
      auto &git = collection_git::panel(app());
      if (git.credential_prompt) {
        const auto label =
            shell::git_prompt_label(app().services.git->git_modals_view(app()).prompt);
        prompts.emplace_back(*git.credential_prompt, label && label->secret);
        std::optional<std::string> answer;
        if (!answers.empty()) {
          answer = answers.front();
          answers.pop_front();
        }
        if (answer) {
          app().shell.field_texts[FieldKind::GitSecret] = *answer;
          collection_git::submit_git_prompt(app());
        } else {
          collection_git::cancel_git_prompt(app());
        }
        continue;
      }
      if (!git.operation && !git.staging_running)
        break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the operation did not end";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window.settle();
  }
};

} // namespace selvor::testing
