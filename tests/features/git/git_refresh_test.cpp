#include "tests/features/git/git_panel_window.h"

#include "app/services/collection_storage_services.h"
#include "features/git/git_refresh.h"
#include "features/git/panel_keys.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
using namespace std::chrono_literals;

TEST(GitPollDecision, WeighsRequestsActivityAndThePeriod) {
  const gui::Instant t0{std::chrono::seconds(1000)};
  struct Case {
    const char *name;
    cg::PollInputs in;
    cg::PollDecision expected;
  };
  auto at = [&](gui::Duration ago) {
    return std::optional<gui::Instant>(gui::Instant{t0.since_origin - ago});
  };
  const Case cases[] = {
      {"full requested",
       {t0, true, false, false, {}, {}, at(100ms), at(100ms), true},
       {true, true, false}},
      {"requested, same target",
       {t0, false, true, false, {}, {}, at(100ms), at(100ms), true},
       {true, false, false}},
      {"requested, new target",
       {t0, false, true, true, {}, {}, at(100ms), at(100ms), true},
       {true, true, false}},
      {"target changed",
       {t0, false, false, true, {}, {}, at(100ms), at(100ms), true},
       {true, true, false}},
      {"save 299 ms ago", {t0, false, false, false, at(299ms), {}, at(100ms), at(100ms), true}, {}},
      {"save 300 ms ago",
       {t0, false, false, false, at(300ms), {}, at(100ms), at(1s), true},
       {true, false, true}},
      {"save, full 5 s old",
       {t0, false, false, false, at(300ms), {}, at(100ms), at(5s), true},
       {true, true, true}},
      {"file change 250 ms ago",
       {t0, false, false, false, {}, at(250ms), at(100ms), at(4999ms), true},
       {true, false, true}},
      {"file change 249 ms ago",
       {t0, false, false, false, {}, at(249ms), at(100ms), at(100ms), true},
       {}},
      {"file change 250 ms ago while a save is 100 ms old",
       {t0, false, false, false, at(100ms), at(250ms), at(100ms), at(100ms), true},
       {true, false, true}},
      {"periodic 1 s without watcher",
       {t0, false, false, false, {}, {}, at(1s), at(2s), false},
       {true, false, false}},
      {"periodic 999 ms", {t0, false, false, false, {}, {}, at(999ms), at(2s), false}, {}},
      {"periodic 4.9 s with watcher",
       {t0, false, false, false, {}, {}, at(4900ms), at(4900ms), true},
       {}},
      {"periodic 5 s with watcher, full",
       {t0, false, false, false, {}, {}, at(5s), at(5s), true},
       {true, true, false}},
      {"never refreshed", {t0, false, false, false, {}, {}, {}, {}, true}, {true, true, false}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cg::decide_refresh(c.in), c.expected) << c.name;
}

TEST(GitRefresh, ReadsTheRepositoryAndCarriesTheHeaderOver) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.run("git checkout -q -b feature && git remote add origin /nonexistent && "
             "git config branch.feature.remote origin && "
             "git config branch.feature.merge refs/heads/feature && "
             "git update-ref refs/remotes/origin/feature HEAD");
  w.repo.run("git commit -q --allow-empty -m two");
  w.link(w.repo.root);
  auto &git = collection_git::panel(w.app());
  ASSERT_TRUE(git.status);
  EXPECT_EQ(git.status->header.branch, "feature");
  EXPECT_EQ(git.status->header.upstream, "origin/feature");
  EXPECT_EQ(git.status->header.ahead, 1u);
  EXPECT_EQ(git.branch_names.size(), 2u);
  EXPECT_EQ(git.last_commit, (std::pair<std::string, bool>{"two", true}));
  EXPECT_FALSE(git.head_short_sha);
  const auto index_fp = git.index_fingerprint;
  // A quick refresh reads no header: the full one's stays; the fingerprints follow the edit.
  w.repo.write("a.yml", "edited outside\n");
  cg::RefreshRequest quick;
  quick.folder = w.repo.root.string();
  quick.known_root = cg::known_repo_root(quick.folder, git.status);
  ASSERT_TRUE(quick.known_root);
  EXPECT_TRUE(cg::apply_git_status(w.app(), quick, cg::read_git_status(quick, {})));
  EXPECT_EQ(git.status->header.upstream, "origin/feature");
  // Read again with nothing new, full or quick, the panel has nothing to draw.
  EXPECT_FALSE(cg::apply_git_status(w.app(), quick, cg::read_git_status(quick, {})));
  cg::RefreshRequest full = quick;
  full.full = true;
  cg::apply_git_status(w.app(), full, cg::read_git_status(full, {}));
  EXPECT_FALSE(cg::apply_git_status(w.app(), full, cg::read_git_status(full, {})));
  w.repo.run("git stash -q");
  EXPECT_TRUE(cg::apply_git_status(w.app(), full, cg::read_git_status(full, {})));
  w.repo.run("git stash pop -q");
  EXPECT_TRUE(cg::apply_git_status(w.app(), quick, cg::read_git_status(quick, {})));
  EXPECT_EQ(git.status->header.ahead, 1u);
  EXPECT_NE(git.index_fingerprint, index_fp);
  // Detached HEAD: the short sha is read.
  w.repo.run("git checkout -q --detach");
  w.refresh();
  EXPECT_FALSE(git.status->header.branch);
  ASSERT_TRUE(git.head_short_sha);
  EXPECT_EQ(git.head_short_sha->size(), 8u);
}

TEST(GitRefresh, AResultForAnOldTargetChangesNothing) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  auto &other = w.another_repo();
  other.write("b.yml", "b\n");
  other.commit("b", 1700000000);
  w.link(w.repo.root, "a");
  cg::RefreshRequest for_a;
  for_a.folder = w.repo.root.string();
  for_a.full = true;
  auto result = cg::read_git_status(for_a, {});
  w.add_linked(other.root, "b");
  cg::switch_git_target(w.app(), "b");
  auto &git = collection_git::panel(w.app());
  EXPECT_FALSE(git.status);
  git.refresh_full_requested = false;
  cg::apply_git_status(w.app(), for_a, std::move(result));
  EXPECT_FALSE(git.status);
  EXPECT_FALSE(git.status_folder);
  EXPECT_TRUE(git.refresh_full_requested);
  w.refresh();
  EXPECT_EQ(git.status->root, other.root.string());
}

// The git service's targets: the linked collections in library order, the first until one is
// chosen, and a switch that the next refresh reads.
TEST(GitRefresh, TheServiceListsTheTargetsAndSwitchesBetweenThem) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  auto &other = w.another_repo();
  other.write("b.yml", "b\n");
  other.commit("b", 1700000000);
  w.link(w.repo.root, "a");
  w.add_linked(other.root, "b");
  auto &service = *w.app().services.git;
  std::vector<std::string> ids;
  for (const auto &t : service.list_git_targets(w.app()))
    ids.push_back(t.collection_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(service.current_git_target(w.app()));
  EXPECT_EQ(service.current_git_target(w.app())->collection_id, "a");
  // What the old repository's pages grew to stays behind: the new one starts at one page.
  auto &git = collection_git::panel(w.app());
  git.view.history_limit = 1000;
  git.history_error = "old";
  git.graph.list_bounds->width = 321;
  service.switch_git_target(w.app(), "b");
  EXPECT_EQ(git.view.history_limit, 500u);
  EXPECT_FALSE(git.history_error);
  EXPECT_EQ(git.graph.list_bounds->width, 0);
  ASSERT_TRUE(service.current_git_target(w.app()));
  EXPECT_EQ(service.current_git_target(w.app())->folder, other.root.string());
  w.refresh();
  ASSERT_TRUE(collection_git::panel(w.app()).status);
  EXPECT_EQ(collection_git::panel(w.app()).status->root, other.root.string());
}

// Until the user chooses a collection, the panel shows the one of the active request tab when
// it has a repository, not the first of the library.
TEST(GitRefresh, BeforeAChoiceThePanelShowsTheActiveTabsCollection) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  auto &other = w.another_repo();
  other.write("b.yml", "b\n");
  other.commit("b", 1700000000);
  w.add_linked(w.repo.root, "a");
  w.add_linked(other.root, "b");
  auto &tabs = w.app().shell.tabs;
  shell::new_request_tab(w.app().shell);
  ASSERT_FALSE(tabs.request_tabs.empty());
  for (auto &t : tabs.request_tabs)
    if (t.id == tabs.active_request_tab_id)
      t.collection_id = "b";
  auto &service = *w.app().services.git;
  ASSERT_TRUE(service.current_git_target(w.app()));
  EXPECT_EQ(service.current_git_target(w.app())->collection_id, "b");
  // A choice holds, whatever tab is in front.
  service.switch_git_target(w.app(), "a");
  EXPECT_EQ(service.current_git_target(w.app())->collection_id, "a");
}

// The Changes tab's refreshes read no history: coming back to the History tab reads it again,
// and a text field there loses the focus.
TEST(GitRefresh, ChoosingTheHistoryTabReadsTheHistoryAgain) {
  GitPanelWindow w;
  w.link_after("true");
  auto &git = cg::panel(w.app());
  cg::select_panel_tab(w.app(), true);
  w.refresh();
  ASSERT_FALSE(git.history.empty());
  EXPECT_EQ(git.history[0].subject, "one");
  cg::select_panel_tab(w.app(), false);
  w.refresh();
  w.repo.write("b.yml", "b\n");
  w.repo.commit("two", 1700000100);
  shell::focus_field(w.app().shell, FieldId::of(FieldKind::GitCommitMessage));
  cg::select_panel_tab(w.app(), true);
  EXPECT_FALSE(git.history_loaded);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::none());
  cg::poll_git_status(w.app());
  w.window.settle();
  EXPECT_TRUE(git.history_loaded);
  ASSERT_FALSE(git.history.empty());
  EXPECT_EQ(git.history[0].subject, "two");
}

TEST(GitRefresh, SameFolderReadsSpellingsNotText) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  for (const auto &c : {Case{"/x/repo", "/x/repo/", true}, Case{"/x/repo", "/x/./repo", true},
                        Case{"/x/repo/", "/x/y/../repo", true}, Case{"/", "/", true},
                        Case{"/x/repo", "/x/repo2", false}, Case{"/x/repo", "/x", false},
                        Case{"/x/repo/", "/y/repo/", false}})
    EXPECT_EQ(cg::same_folder(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(GitRefresh, AFolderOutsideARepositoryIsNoError) {
  GitPanelWindow w;
  auto &plain = w.another_folder();
  w.link(plain.path());
  EXPECT_FALSE(collection_git::panel(w.app()).status);
  EXPECT_TRUE(collection_git::panel(w.app()).not_a_repository);
  EXPECT_FALSE(collection_git::panel(w.app()).notice);
  cg::start_init(w.app());
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Initialized a Git repository");
  w.refresh();
  ASSERT_TRUE(collection_git::panel(w.app()).status);
  EXPECT_EQ(collection_git::panel(w.app()).status->header.branch, "main");
}

// The repository goes away under a linked folder: its history goes with it. A status read
// that fails keeps the lists but still saves the draft and closes a stash page that is gone.
TEST(GitRefresh, ARepositoryThatGoesOrFailsStillTidiesUp) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  auto &git = collection_git::panel(w.app());
  git.history_tab = true;
  w.refresh();
  ASSERT_EQ(git.history.size(), 1u);

  // The index is unreadable: git status fails, the draft typed meanwhile is saved anyway.
  const auto file = w.repo.root / ".git/selvor-commit-draft.json";
  w.app().shell.field_texts[FieldKind::GitCommitMessage] = "Draft text";
  support::write_text_file(w.repo.root / ".git/index", "not an index");
  w.refresh();
  ASSERT_TRUE(git.notice);
  EXPECT_TRUE(git.notice_is_error);
  EXPECT_EQ(git.history.size(), 1u);
  w.window.test().advance_clock(700ms);
  w.refresh();
  w.window.settle();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(support::read_text_file(file), R"({"message":"Draft text","signoff":false})");

  // A stash page whose stash is no longer listed closes on the failed read too.
  git.project_diff.emplace();
  git.project_diff->stash = 0;
  git.project_diff->commit = "stash@{0}";
  ASSERT_TRUE(git.stashes.empty());
  w.refresh();
  EXPECT_FALSE(git.project_diff);

  std::filesystem::remove_all(w.repo.root / ".git");
  w.refresh();
  EXPECT_FALSE(git.status);
  EXPECT_TRUE(git.not_a_repository);
  EXPECT_TRUE(git.history.empty());
  EXPECT_TRUE(git.history_loaded);
}

TEST(GitRefresh, NoticesExpireAtTheFirstPollSixSecondsOn) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  cg::start_create_branch(w.app(), "x");
  w.finish();
  ASSERT_EQ(collection_git::panel(w.app()).notice, "Created x");
  w.window.test().advance_clock(5s);
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Created x");
  w.window.test().advance_clock(2s);
  EXPECT_FALSE(collection_git::panel(w.app()).notice);
}

// A pull that stops on a conflict says so in red, and the words stay past the six seconds
// while the file is still in conflict; once it is resolved they go at the next poll.
TEST(GitRefresh, AConflictsExplanationStaysWhileTheConflictDoes) {
  GitPanelWindow w;
  auto &remote = w.another_folder();
  w.link_after("git init -q --bare -b main '" + remote.path().string() +
               "/r.git' && git remote add origin '" + remote.path().string() +
               "/r.git' && git push -q -u origin main 2>&1 && git clone -q '" +
               remote.path().string() + "/r.git' '" + remote.path().string() + "/other' && cd '" +
               remote.path().string() +
               "/other' && echo theirs > a.yml && git -c user.name=B -c user.email=b@e commit "
               "-qam theirs && git push -q origin main 2>&1 && cd - >/dev/null && echo mine > "
               "a.yml && git commit -qam mine");
  cg::start_pull(w.app(), false);
  w.finish();
  w.refresh();
  auto &git = collection_git::panel(w.app());
  ASSERT_TRUE(git.notice);
  EXPECT_TRUE(git.notice->starts_with("The pull stopped on a conflict in a.yml.")) << *git.notice;
  w.window.test().advance_clock(7s);
  cg::poll_git_status(w.app());
  ASSERT_TRUE(git.notice);
  EXPECT_TRUE(git.notice->starts_with("The pull stopped on a conflict")) << *git.notice;
  w.repo.run("echo both > a.yml && git add a.yml");
  w.refresh();
  w.window.test().advance_clock(1s);
  cg::poll_git_status(w.app());
  EXPECT_FALSE(git.notice);
}

std::size_t status_reads(const std::vector<std::string> &runs) {
  std::size_t n = 0;
  for (const auto &r : runs)
    n += r.find(" status --porcelain=v1") != std::string::npos;
  return n;
}

TEST(GitRefresh, FollowsSavesAndOutsideChangesAndOtherwiseWaits) {
  GitPanelWindow w;
  std::filesystem::create_directories(w.repo.root / "col");
  w.repo.write("col/opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
  w.repo.commit("one", 1700000000);
  w.window.open(w.repo.root / "col");
  auto &git = cg::panel(w.app());
  auto storage = w.app().services.storage;
  ASSERT_EQ(w.app().collections().size(), 1u);
  git.panel_open = true;
  w.refresh();
  ASSERT_TRUE(git.status);
  // The folder is watched by the kernel: with nothing going on the status waits 5 s.
  ASSERT_TRUE(storage->linked_watch_reliable());
  w.window.test().advance_clock(6s);
  w.window.settle();
  w.take_runs();
  w.window.test().advance_clock(4s);
  EXPECT_EQ(status_reads(w.take_runs()), 0u);

  // A file changed outside: the watcher's report starts a refresh 250 ms on.
  git.fs_changed_at.reset();
  w.repo.write("col/notes.txt", "outside\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!git.fs_changed_at && std::chrono::steady_clock::now() < deadline) {
    w.window.test().run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(git.fs_changed_at) << "the watcher reported nothing";
  w.window.test().advance_clock(1400ms);
  w.window.settle();
  EXPECT_EQ(status_reads(w.take_runs()), 1u);
  EXPECT_FALSE(git.fs_changed_at);
  ASSERT_TRUE(git.status);
  ASSERT_EQ(git.status->entries.size(), 1u);
  EXPECT_EQ(git.status->entries[0].path, "col/notes.txt");

  // A save moves the data revision: the refresh follows 300 ms on.
  const auto revision = storage->data_revision();
  storage->save_profile_tree(w.app());
  EXPECT_EQ(storage->data_revision(), revision + 1);
  w.window.test().advance_clock(1400ms);
  EXPECT_GE(status_reads(w.take_runs()), 1u);
  EXPECT_EQ(git.seen_revision, revision + 1);

  // A save made while staging runs is noted by that poll: its 300 ms do not wait for the end.
  w.window.settle();
  git.saved_at.reset();
  git.staging_running = true;
  storage->save_profile_tree(w.app());
  cg::poll_git_status(w.app());
  EXPECT_EQ(git.seen_revision, revision + 2);
  EXPECT_TRUE(git.saved_at);
  git.staging_running = false;
}

TEST(GitRefresh, ComparesTheBranchWithTheDefaultBranch) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  const std::string fork = w.repo.run("git rev-parse HEAD").substr(0, 40);
  w.repo.run("git checkout -q -b feature && echo f > f.yml && git add f.yml && "
             "git commit -qm feature && git remote add origin git@github.com:o/r.git");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  EXPECT_EQ(git.remote_icons, (std::vector<git::RemoteHost>{{"origin", "github.svg"}}));
  // The status that names the branch starts the comparison: it is there once the link settles.
  w.window.settle();
  EXPECT_FALSE(git.default_branch_base_loading);
  EXPECT_EQ(git.default_branch_base_key, "feature");
  EXPECT_EQ(git.default_branch_base, (cg::DefaultBranchBase{"main", "main", fork}));
  // Once computed for the branch, the poll leaves it.
  cg::poll_git_status(w.app());
  EXPECT_FALSE(git.default_branch_base_loading);
  // On the default branch itself there is nothing to compare.
  w.repo.run("git checkout -q main");
  w.refresh();
  cg::poll_git_status(w.app());
  w.window.settle();
  EXPECT_EQ(git.default_branch_base_key, "main");
  EXPECT_FALSE(git.default_branch_base);

  // Another repository on a branch of the same name is compared afresh, and a result for the
  // repository left behind is dropped.
  w.repo.run("git checkout -q feature");
  w.refresh();
  cg::poll_git_status(w.app());
  w.window.settle();
  ASSERT_TRUE(git.default_branch_base);
  auto &other = w.another_repo();
  other.write("b.yml", "b\n");
  other.commit("b", 1700000000);
  other.run("git checkout -q -b feature");
  w.add_linked(other.root, "b");
  cg::switch_git_target(w.app(), "b");
  EXPECT_FALSE(git.default_branch_base);
  w.refresh();
  const auto own = git.default_branch_base;
  cg::apply_default_branch_base(w.app(), w.repo.root.string(), "feature",
                                cg::DefaultBranchBase{"main", "main", fork});
  EXPECT_EQ(git.default_branch_base, own);
  cg::poll_git_status(w.app());
  w.window.settle();
  EXPECT_EQ(git.default_branch_base_key, "feature");
  // "feature" is where main is: the merge base is that commit.
  ASSERT_TRUE(git.default_branch_base);
  EXPECT_EQ(git.default_branch_base->merge_base, other.run("git rev-parse HEAD").substr(0, 40));
}

TEST(GitDraft, SavedAfterTypingAndRestoredIntoAnEmptyBox) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  const auto file = w.repo.root / ".git/selvor-commit-draft.json";
  collection_git::panel(w.app()).commit_signoff = true;
  w.app().shell.field_texts[FieldKind::GitCommitMessage] = "Draft text";
  w.refresh();
  EXPECT_FALSE(std::filesystem::exists(file));
  w.window.test().advance_clock(700ms);
  w.refresh();
  w.window.settle();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(support::read_text_file(file), R"({"message":"Draft text","signoff":true})");

  // A new start with an empty box restores it; a typed message wins.
  w.window.stop();
  for (const std::string typed : {"", "Mine"}) {
    SCOPED_TRACE(typed);
    GitPanelWindow again;
    if (!typed.empty())
      again.app().shell.field_texts[FieldKind::GitCommitMessage] = typed;
    again.link(w.repo.root);
    EXPECT_EQ(cg::commit_message(again.app()), typed.empty() ? "Draft text" : typed);
    EXPECT_EQ(collection_git::panel(again.app()).commit_signoff, typed.empty());
  }
}

TEST(GitDraft, AConflictedMergeFillsAnEmptyBox) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  w.repo.run("git checkout -q -b side && echo s > a.yml && git commit -qam s && git checkout -q "
             "main && echo m > a.yml && git commit -qam m && (git merge side >/dev/null 2>&1 || "
             "true)");
  w.refresh();
  w.window.settle();
  EXPECT_EQ(cg::commit_message(w.app()), "Merge branch 'side'");
}

} // namespace
} // namespace selvor::testing
