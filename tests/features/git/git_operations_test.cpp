/*
 * Runs the panel's git operations against real temporary repositories and, for remotes, against
 * local git servers. A test links a repository, calls a starter, waits with finish and then reads
 * the panel's notice, its state and the repository itself. The window records the git command
 * lines; take_runs hands them over and empties the list, so tests call it before a starter to drop
 * what linking or refreshing ran. The panel, the shell's text fields and that list are shared by
 * all steps of a test, so the order of the steps matters.
 */
#include "tests/features/git/git_panel_window.h"

#include "app/services/collection_storage_services.h"
#include "core/storage/storage_writer.h"
#include "features/git/git_modals.h"
#include "features/git/picker/git_picker.h"
#include "shell/focus.h"
#include "support/git_peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <thread>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
using git::testing::GitRepo;

// Looks for a fragment, not the whole line: each run carries -c settings in front of the
// subcommand. Arguments are joined by spaces without quotes, so a message reads as in "commit -m
// Change a -a".
bool ran(const std::vector<std::string> &runs, const std::string &args) {
  for (const auto &r : runs)
    if (r.find(args) != std::string::npos)
      return true;
  return false;
}

// One operation from a fresh repository to its notice. An empty setup leaves the repository as
// committed. The argv fragments must each appear in some run; their order is not checked, and an
// empty list checks none.
struct OperationCase {
  const char *name;
  std::function<void(GitRepo &)> setup;
  std::function<void(SelvorApp &)> start;
  std::string notice; // a prefix of the notice; empty: no notice
  bool error = false;
  std::vector<std::string> argv;
};

TEST(GitPanelOperations, EveryOperationRunsThroughTheTaskWithItsArgvAndNotice) {
  const auto change = [](GitRepo &r) { r.write("a.yml", "changed\n"); };
  const OperationCase cases[] = {
      {"commit",
       change,
       [](SelvorApp &a) {
         // The spaces around the message are cut before git sees it. The change is not staged, so
         // the commit runs with -a; without it there would be nothing to commit.
         cg::set_commit_message(a, "  Change a  ");
         cg::start_commit(a);
       },
       "Committed ",
       false,
       {"commit -m Change a -a", "log -1 --pretty=%h %s"}},
      {"amend",
       {},
       [](SelvorApp &a) {
         // The box is empty here, so the message in the expected arguments, "one", is that of
         // HEAD.
         cg::set_commit_amend(a, true);
         cg::start_commit(a);
       },
       "Committed ",
       false,
       {"commit -m one --amend"}},
      {"pop on the row of stash@{2}",
       [](GitRepo &r) {
         // Each stash puts a.yml back to "a", so the next write is a change again. The newest
         // stash is number 0, which makes "s0", the first one pushed, stash@{2}.
         for (const char *text : {"s0\n", "s1\n", "s2\n"}) {
           r.write("a.yml", text);
           r.run("git stash -q");
         }
       },
       [](SelvorApp &a) { cg::pop_picker_stash(a, 2); },
       "Restored stash",
       false,
       {"stash pop stash@{2}"}},
      {"amend from the commit message's ctrl-shift-enter",
       {},
       [](SelvorApp &a) { a.services.git->start_amend_commit(a); },
       "Committed ",
       false,
       {"commit -m one --amend"}},
      {"discard tracked",
       change,
       [](SelvorApp &a) {
         // Discarding a tracked file's changes only asks; run_git_confirmation does it. The
         // untracked case below calls ask_discard alone, and the file goes to the trash with no
         // second step.
         cg::ask_discard(a, {"a.yml"});
         cg::run_git_confirmation(a);
       },
       "Discarded changes to 1 file(s)",
       false,
       {"restore --source=HEAD --staged --worktree -- a.yml"}},
      {"discard untracked",
       [](GitRepo &r) { r.write("new.yml", "n\n"); },
       [](SelvorApp &a) { cg::ask_discard(a, {"new.yml"}); },
       "Moved 1 file to the trash",
       false,
       {"rev-parse --verify -q HEAD"}},
      {"stash",
       change,
       [](SelvorApp &a) {
         // start_stash takes the message from this field. Its number picks what is stashed: 0 adds
         // --include-untracked, and 2, in the next case, gives --staged.
         a.shell.field_texts[FieldKind::GitStashMessage] = "wip";
         cg::start_stash(a, 0);
       },
       "Stashed changes",
       false,
       {"stash push --include-untracked -m wip"}},
      {"stash staged without message",
       [](GitRepo &r) {
         // The file has to be in the index, or a stash of staged changes has nothing to take.
         r.write("a.yml", "staged\n");
         r.run("git add a.yml");
       },
       [](SelvorApp &a) { cg::start_stash(a, 2); },
       "Stashed staged changes",
       false,
       {"stash push --staged"}},
      {"stash pop",
       [](GitRepo &r) { r.run("echo x > a.yml && git stash -q"); },
       [](SelvorApp &a) { cg::start_stash_restore(a, "Restoring stash", 0, true); },
       "Restored stash",
       false,
       {"stash pop stash@{0}"}},
      {"stash apply",
       [](GitRepo &r) { r.run("echo x > a.yml && git stash -q"); },
       [](SelvorApp &a) { cg::start_stash_restore(a, "Applying stash", 0, false); },
       "Applied stash",
       false,
       {"stash apply stash@{0}"}},
      {"stash drop",
       [](GitRepo &r) { r.run("echo x > a.yml && git stash -q"); },
       [](SelvorApp &a) {
         // Dropping asks first as well. The stash is also looked up with rev-parse.
         cg::ask_drop_stash(a, 0);
         cg::run_git_confirmation(a);
       },
       "Dropped stash #0 (",
       false,
       {"rev-parse --verify stash@{0}", "stash drop stash@{0}"}},
      {"restore hunk",
       change,
       [](SelvorApp &a) {
         // Builds the question by hand, as only the confirmed step is under test here.
         cg::GitConfirmation c;
         c.action = cg::GitConfirmation::Action::restore_hunk;
         // The patch reads in the direction of the edit, from the committed "a" to "changed". The
         // work tree already holds the new side, so restoring means applying it in reverse.
         c.patch = "diff --git a/a.yml b/a.yml\n--- a/a.yml\n+++ b/a.yml\n@@ -1 +1 @@\n-a\n"
                   "+changed\n";
         // run_git_confirmation takes both the action and the patch from the panel.
         cg::panel(a).confirmation = std::move(c);
         cg::run_git_confirmation(a);
       },
       "Restored hunk",
       false,
       {}},
      {"create branch",
       {},
       [](SelvorApp &a) { cg::start_create_branch(a, "feature/x"); },
       "Created feature/x",
       false,
       {"checkout -b feature/x --"}},
      {"switch",
       [](GitRepo &r) { r.run("git branch other"); },
       [](SelvorApp &a) { cg::start_switch_branch(a, "other"); },
       "Switched to other",
       false,
       {"checkout other --"}},
      {"switch to a folder's name",
       {},
       [](SelvorApp &a) { cg::start_switch_branch(a, "items"); },
       "fatal: invalid reference: items",
       true,
       {"checkout items --"}},
      {"delete branch",
       [](GitRepo &r) { r.run("git branch old"); },
       [](SelvorApp &a) { cg::start_delete_branch(a, "old", false); },
       "Deleted old",
       false,
       {"branch -D --end-of-options old"}},
      {"add remote",
       {},
       [](SelvorApp &a) { cg::start_add_remote(a, "origin", "git://127.0.0.1:1/x.git"); },
       "Added remote origin",
       false,
       {"remote add --end-of-options origin git://127.0.0.1:1/x.git"}},
      {"fetch without a remote",
       {},
       [](SelvorApp &a) { cg::start_fetch(a, false); },
       "",
       false,
       {"remote"}},
      {"uncommit",
       [](GitRepo &r) { r.run("echo two > b.yml && git add b.yml && git commit -qm two"); },
       [](SelvorApp &a) { cg::start_uncommit(a); },
       "Uncommitted the last commit",
       false,
       {"show -s --format=%B HEAD", "reset --soft HEAD^"}},
      {"ignore",
       {},
       [](SelvorApp &a) { cg::start_ignore(a, "out.log", false); },
       "Added out.log to .gitignore",
       false,
       {}},
      {"exclude",
       {},
       [](SelvorApp &a) { cg::start_ignore(a, "items", true); },
       "Added items to .git/info/exclude",
       false,
       {"rev-parse --git-path info/exclude"}},
      {"stage",
       [](GitRepo &r) { r.write("new.yml", "n\n"); },
       [](SelvorApp &a) { cg::queue_staging(a, {"new.yml"}, true); },
       "",
       false,
       {"update-index --add --remove -- new.yml"}},
  };
  // One program; each case gets its own repository as the panel's new target.
  // The repositories outlive the window, which writes into its collections' folders at shutdown.
  std::deque<GitRepo> repos;
  // Declared after the repositories, so it is destroyed before them.
  GitPanelWindow w;
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Adding to the end of a deque does not move its elements, so this reference and the folders
    // of earlier cases stay valid.
    GitRepo &repo = repos.emplace_back();
    // The folder is committed so that "items" names a tracked path. In the switch case the
    // trailing "--" makes git read it as a branch only; without it, "git checkout items" would
    // restore the folder's files instead of failing.
    std::filesystem::create_directories(repo.root / "items");
    repo.write("items/i.yml", "i\n");
    repo.write("a.yml", "a\n");
    repo.commit("one", 1700000000);
    // Calling an empty std::function throws, so cases without a setup are skipped.
    if (c.setup)
      c.setup(repo);
    // Each case gets a collection name of its own, "case0", "case1" and so on, so no two
    // repositories share one.
    w.link(repo.root, "case" + std::to_string(n++));
    // The starters work from the status, so a case without one would fail for the wrong reason.
    ASSERT_TRUE(collection_git::panel(w.app()).status);
    // Drops the runs that linking made; what is taken after finish belongs to the operation.
    w.take_runs();
    c.start(w.app());
    w.finish();
    const auto &git = collection_git::panel(w.app());
    const auto runs = w.take_runs();
    // The running marker must be gone whether the operation worked or failed, since it blocks the
    // next one.
    EXPECT_FALSE(git.operation);
    if (c.notice.empty()) {
      EXPECT_FALSE(git.notice) << *git.notice;
    } else {
      ASSERT_TRUE(git.notice);
      // Only the start is compared: what follows "Committed " differs from run to run with the
      // commit's hash.
      EXPECT_TRUE(git.notice->starts_with(c.notice)) << *git.notice;
      EXPECT_EQ(git.notice_is_error, c.error);
    }
    for (const auto &args : c.argv)
      EXPECT_TRUE(ran(runs, args)) << args;
    // Every run keeps the repository's fsmonitor hook from starting.
    for (const auto &r : runs)
      EXPECT_NE(r.find("core.fsmonitor=false"), std::string::npos) << r;
  }
}

// Amend on an empty box puts the subject in at once and HEAD's body after its read: a commit
// started before that read answers must still keep the body.
TEST(GitPanelOperations, AnAmendStartedAtOnceKeepsTheWholeMessage) {
  // Two ways to the same amend. The second switches amend on and commits in the next statement,
  // with no chance for the read of HEAD's message to answer in between.
  const std::pair<const char *, std::function<void(SelvorApp &)>> roads[] = {
      {"ctrl-shift-enter", [](SelvorApp &a) { a.services.git->start_amend_commit(a); }},
      {"amend, then commit",
       [](SelvorApp &a) {
         cg::set_commit_amend(a, true);
         cg::start_commit(a);
       }},
  };
  std::deque<GitRepo> repos;
  GitPanelWindow w;
  int n = 0;
  for (const auto &[name, start] : roads) {
    SCOPED_TRACE(name);
    GitRepo &repo = repos.emplace_back();
    repo.write("a.yml", "a\n");
    // Two -m options make a subject and a body with a blank line between them. The body is what a
    // commit made too early would lose.
    repo.run("git add -A && git commit -q -m Subject -m 'Body line'");
    w.link(repo.root, "road" + std::to_string(n++));
    ASSERT_TRUE(cg::panel(w.app()).status);
    start(w.app());
    w.finish();
    ASSERT_TRUE(cg::panel(w.app()).notice);
    EXPECT_TRUE(cg::panel(w.app()).notice->starts_with("Committed ")) << *cg::panel(w.app()).notice;
    // The stored message ends in one newline and git log adds another, hence two at the end.
    EXPECT_EQ(repo.run("git log -1 --format=%B"), "Subject\n\nBody line\n\n");
    // Still one commit: HEAD was replaced, not followed by a second one.
    EXPECT_EQ(repo.run("git rev-list --count HEAD"), "1\n");
    // The read that the amend started does not fill the box after the commit took it.
    w.window.test().run_until_parked();
    EXPECT_EQ(cg::commit_message(w.app()), "");
  }
}

// Cancelling a real question clears its field and takes the focus away, so the call has to check
// first that one is waiting. Here another field has the focus and the secret field holds text, and
// both must survive.
TEST(GitPanelOperations, CancellingWithNoQuestionChangesNothing) {
  GitPanelWindow w;
  shell::focus_field(w.app().shell, FieldId::of(FieldKind::Url));
  w.app().shell.field_texts[FieldKind::GitSecret] = "typed";
  shell::cancel_git_prompt(w.app());
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::Url));
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitSecret], "typed");
}

// One window goes through several operations in a row, and each part starts from the state the
// part before left.
TEST(GitPanelOperations, EndsInItsStateBeyondTheNotice) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  // A second commit with a body. The uncommit further down needs a parent to go back to and a
  // message of more than one line to bring back.
  w.repo.run("echo two > b.yml && git add b.yml && git commit -qm 'two' -m 'body'");
  w.link(w.repo.root);
  // Before the status is read there is no branch to push: nothing starts and nothing is said.
  {
    auto &panel = collection_git::panel(w.app());
    // Takes the status out of the panel and leaves nullopt, as before the first read. It is put
    // back at the end of the block because the pushes below need it.
    auto status = std::exchange(panel.status, std::nullopt);
    w.take_runs();
    cg::start_push(w.app(), std::nullopt);
    EXPECT_FALSE(panel.operation);
    EXPECT_FALSE(panel.no_remote);
    EXPECT_TRUE(w.take_runs().empty());
    panel.status = std::move(status);
  }
  // No remote: the panel asks for one.
  cg::start_push(w.app(), std::nullopt);
  // The push finds out that there is no remote only after it has started, so the question appears
  // once it has finished.
  w.finish();
  EXPECT_TRUE(collection_git::panel(w.app()).no_remote);
  EXPECT_FALSE(collection_git::panel(w.app()).notice);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitRemoteUrl));
  // Cancelling the question drops the address typed for it; the next question starts empty.
  w.app().shell.field_texts[FieldKind::GitRemoteUrl] = "https://typo.example/x.git";
  // Ends the question for good: the flag, the typed address and the focus all go.
  shell::cancel_git_prompt(w.app());
  EXPECT_FALSE(collection_git::panel(w.app()).no_remote);
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitRemoteUrl], "");
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::none());
  // A force push with no remote says so; it asks for no address (a plain push would publish it).
  cg::ask_force_push(w.app());
  // The question itself opens without a remote; the lack of one comes out only when it is
  // confirmed.
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_FALSE(collection_git::panel(w.app()).no_remote);
  EXPECT_EQ(collection_git::panel(w.app()).notice, "No remote to push to");
  // The undone commit's message fills the empty box.
  cg::start_uncommit(w.app());
  w.finish();
  // The box held nothing, so the message of the undone commit goes in whole, without the newline
  // git stores at its end.
  EXPECT_EQ(cg::commit_message(w.app()), "two\n\nbody");
  // A starter while an operation runs changes nothing.
  collection_git::panel(w.app()).operation = "Committing";
  // Drops the uncommit's runs, so the empty list below speaks for start_init alone.
  w.take_runs();
  cg::start_init(w.app());
  EXPECT_EQ(collection_git::panel(w.app()).operation, "Committing");
  EXPECT_TRUE(w.take_runs().empty());
  // A refused stash still closes its dialog and the picker, and takes the message.
  auto &git = collection_git::panel(w.app());
  // The dialog, the picker and both copies of the query are set up as open and in use, so each
  // reset below has something to undo.
  git.stash_dialog = 1;
  git.picker_open = true;
  git.picker_applied_query = "ma";
  w.app().shell.field_texts[FieldKind::GitPickerQuery] = "ma";
  w.app().shell.field_texts[FieldKind::GitStashMessage] = "wip";
  // The operation above still counts as running, so no git command starts. The checks below cover
  // what happens all the same.
  cg::start_stash(w.app(), 1);
  EXPECT_EQ(git.stash_dialog, cg::stash_dialog_closed);
  EXPECT_FALSE(git.picker_open);
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitPickerQuery], "");
  // The applied query has to be cleared along with the field, or the two would disagree when the
  // picker opens again.
  EXPECT_EQ(git.picker_applied_query, "");
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitStashMessage], "");
  EXPECT_EQ(git.operation, "Committing");
  EXPECT_TRUE(w.take_runs().empty());
}

// A git question opens with every git menu closed, whichever way it was asked for.
TEST(GitPanelOperations, AConfirmationClosesTheGitMenus) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("a.yml", "b\n");
  w.link(w.repo.root);
  auto &git = collection_git::panel(w.app());
  // The repository has neither a remote nor a stash, yet those two questions open as well: asking
  // needs neither.
  const std::pair<const char *, std::function<void()>> asks[] = {
      {"discard", [&] { cg::ask_discard(w.app(), {"a.yml"}); }},
      {"force push", [&] { cg::ask_force_push(w.app()); }},
      {"drop stash", [&] { cg::ask_drop_stash(w.app(), 0); }},
  };
  for (const auto &[name, ask] : asks) {
    SCOPED_TRACE(name);
    // Without the reset, the question of the pass before would satisfy the check by itself.
    git.confirmation.reset();
    git.view.commit_menu_open = true;
    git.view.remote_menu_open = true;
    ask();
    EXPECT_TRUE(git.confirmation);
    EXPECT_FALSE(git.view.commit_menu_open);
    EXPECT_FALSE(git.view.remote_menu_open);
  }
}

// A save still queued when an operation starts is written before git runs: a commit right
// after an edit holds that edit, not the files as they were a moment before.
TEST(GitPanelOperations, SavesQueuedBeforeAnOperationAreWrittenBeforeGitRuns) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  // Puts the collection's own file, opencollection.yml, into the repository. The flush waits for
  // the write, and the commit below makes the file a tracked one.
  w.app().services.storage->save_profile_tree(w.app());
  w.window.flush();
  ASSERT_TRUE(std::filesystem::exists(w.repo.root / "opencollection.yml"));
  w.repo.commit("base", 1700000100);
  // Changes the name in memory and queues the save, but does not wait for it; when it reaches the
  // disk is up to the caller.
  auto rename = [&](const std::string &name) {
    for (auto &c : collections_mut(w.app()))
      if (c.id == "c1")
        c.name = name;
    w.app().services.storage->save_profile_tree(w.app());
  };
  // A first edit is on disk and listed as a change.
  rename("First edit");
  // The file now differs from the commit, and the refresh lets the panel see that. Without a
  // listed change the commit would be refused before it ran.
  w.window.flush();
  w.refresh();

  // The writer is held busy, so the second edit's save waits in its queue.
  auto gate = std::make_shared<std::promise<void>>();
  // A shared future can be copied, and so can the task that holds it. The task waits on it and
  // keeps the writer from anything queued later.
  std::shared_future<void> opened = gate->get_future().share();
  ASSERT_TRUE(storage::storage_writer().queue_task([opened] { opened.wait(); }));
  rename("Second edit");
  // The save of "Second edit" now sits behind the blocked task. From here on the runs must be
  // those of the commit.
  w.take_runs();
  cg::set_commit_message(w.app(), "Both edits");
  cg::start_commit(w.app());
  // The operation counts as started although the save it depends on is still held up.
  ASSERT_TRUE(collection_git::panel(w.app()).operation);
  // Let the writer go once git has committed, or after half a second when git waits for it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Leaves early only if the commit ran while the writer was still blocked, which the final checks
  // then report as a lost edit. When git waits as it should, the loop uses up its 500 ms.
  while (std::chrono::steady_clock::now() < until) {
    {
      // Runs are added while this thread reads them, so the list is read under its lock. The inner
      // block releases it before the sleep.
      std::lock_guard lock(w.runs_mutex);
      if (ran(w.runs, "commit -m Both edits"))
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Must come before finish: the commit waits for the writer, and the writer waits for this.
  gate->set_value();
  w.finish();
  w.window.flush();
  // The commit holds the second name, and the empty status after it shows that no later save left
  // the file changed.
  EXPECT_NE(w.repo.run("git show HEAD:opencollection.yml").find("Second edit"), std::string::npos);
  EXPECT_EQ(w.repo.run("git status --porcelain -- opencollection.yml"), "");
}

TEST(GitPanelOperations, AFailingCommitGivesTheMessageBack) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  // The hook writes to standard error and exits with 1, so git refuses the commit after the panel
  // has started it. Git ignores a hook that is not executable, hence the chmod.
  w.repo.write(".git/hooks/pre-commit", "#!/bin/sh\necho 'lint failed' >&2\nexit 1\n");
  w.repo.run("chmod +x .git/hooks/pre-commit");
  w.repo.write("a.yml", "changed\n");
  w.link(w.repo.root);
  cg::set_commit_message(w.app(), "Keep me");
  collection_git::panel(w.app()).commit_amend = true;
  cg::start_commit(w.app());
  // The box is emptied as soon as the commit starts, not when it ends, so a failure has to put the
  // text back.
  EXPECT_EQ(cg::commit_message(w.app()), "");
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "lint failed");
  EXPECT_EQ(cg::commit_message(w.app()), "Keep me");
  // The amend choice comes back with the message, so trying again does the same thing.
  EXPECT_TRUE(collection_git::panel(w.app()).commit_amend);
  // The draft rules then save it rather than delete it.
  w.window.test().advance_clock(std::chrono::seconds(3));
  w.window.settle();
  EXPECT_EQ(git::load_commit_draft(w.repo.root.string()).draft,
            (git::CommitDraft{"Keep me", false}));
}

TEST(GitPanelOperations, ValidatesTheCommitBeforeStarting) {
  struct Case {
    const char *name;
    std::function<void(GitRepo &)> setup;
    std::string message;
    bool amend;
    std::string notice;
  };
  // The checks run in the order conflict, message, changes. In the first case the work tree has no
  // changes either, yet the missing message is what gets named. A message of spaces and line
  // breaks counts as none, and untracked files alone are no changes to commit.
  const Case cases[] = {
      {"blank", {}, " \n ", false, "No commit message"},
      {"only untracked", [](GitRepo &r) { r.write("n.yml", "n\n"); }, "m", false,
       "No changes to commit"},
      {"conflict",
       [](GitRepo &r) {
         // Both branches change the same line of a.yml, so the merge stops on a conflict and exits
         // with an error. "|| true" keeps that from failing the whole command line.
         r.run("git checkout -q -b side && echo s > a.yml && git commit -qam s && git checkout -q "
               "main && echo m > a.yml && git commit -qam m && (git merge side >/dev/null 2>&1 || "
               "true)");
       },
       "m", false, "You must resolve conflicts before committing"},
      // In the commit button's order: the conflict is named before the empty message.
      {"conflict and no message",
       [](GitRepo &r) {
         r.run("git checkout -q -b side && echo s > a.yml && git commit -qam s && git checkout -q "
               "main && echo m > a.yml && git commit -qam m && (git merge side >/dev/null 2>&1 || "
               "true)");
       },
       "", false, "You must resolve conflicts before committing"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.commit("one", 1700000000);
    if (c.setup)
      c.setup(w.repo);
    w.link(w.repo.root);
    cg::set_commit_message(w.app(), c.message);
    collection_git::panel(w.app()).commit_amend = c.amend;
    cg::start_commit(w.app());
    // Read without a call to finish: the refusal comes from start_commit itself, before an
    // operation exists.
    EXPECT_EQ(collection_git::panel(w.app()).notice, c.notice);
    EXPECT_TRUE(collection_git::panel(w.app()).notice_is_error);
    EXPECT_FALSE(collection_git::panel(w.app()).operation);
    // A refused commit leaves the box as typed, spaces included.
    EXPECT_EQ(cg::commit_message(w.app()), c.message);
  }
}

TEST(GitPanelOperations, StagesTenThousandFilesInRunsAndCommits) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.run("(mkdir many && cd many && for i in $(seq 1 10000); do echo $i > f$i.yml; done)");
  w.link(w.repo.root);
  // The files are listed one by one and not as the single folder "many/", so there really are
  // 10,000 paths to stage.
  ASSERT_EQ(collection_git::panel(w.app()).status->entries.size(), 10000u);
  w.take_runs();
  cg::stage_all_entries(w.app(), true);
  w.finish();
  const auto runs = w.take_runs();
  // Counts the runs by adding 0 or 1 for each line.
  std::size_t index_runs = 0;
  for (const auto &r : runs)
    index_runs += r.find("update-index") != std::string::npos;
  // 10,000 paths in 100 runs, so about 100 paths to a command line. One run per file would make
  // 10,000 and one run for everything just 1.
  EXPECT_EQ(index_runs, 100u);
  cg::set_commit_message(w.app(), "Many");
  cg::start_commit(w.app());
  w.finish();
  // The notice ends with the commit's subject; the hash before it differs from run to run.
  EXPECT_TRUE(collection_git::panel(w.app()).notice->ends_with(" Many"))
      << *collection_git::panel(w.app()).notice;
  // Asks the index itself, so a batch that was lost would show here even if the notice looked
  // right.
  EXPECT_EQ(w.repo.run("(git ls-files many | wc -l)"), "10000\n");
}

TEST(GitPanelRemotes, PushPullFetchAndForcePushAgainstTheDaemon) {
  auto daemon = support::GitDaemonPeer::start();
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  // Publish to the new remote.
  collection_git::panel(w.app()).no_remote = true;
  // The spaces around the address are there on purpose: the push only works once they are cut.
  w.app().shell.field_texts[FieldKind::GitRemoteUrl] = "  " + daemon->url() + " ";
  cg::publish_to_remote_url(w.app());
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Published");
  // The -u makes origin/main the upstream, which the status shows after the refresh.
  EXPECT_TRUE(ran(w.take_runs(), "push -u --end-of-options origin main"));
  w.refresh();
  EXPECT_EQ(collection_git::panel(w.app()).status->header.upstream, "origin/main");
  // Someone else pushes; our push is refused, then a pull brings it.
  support::TempDir other;
  const auto clone = other.path() / "clone";
  // Only a place to run shell commands from; the clone itself lives in the other temporary folder.
  GitRepo helper;
  helper.run("git clone -q " + daemon->url() + " '" + clone.string() + "' && cd '" +
             clone.string() +
             "' && git -c user.name=B -c user.email=b@x commit -q --allow-empty "
             "-m theirs && git push -q origin main");
  // Now each side has a commit the other lacks, so a plain push cannot be a fast-forward and the
  // remote refuses it.
  w.repo.run("git commit -q --allow-empty -m ours");
  w.refresh();
  cg::start_push(w.app(), std::nullopt);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice,
            "The remote has commits you don't have. Pull, then push again.");
  cg::start_fetch(w.app(), false);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Fetched");
  // True asks for a rebase: "ours" goes on top of "theirs", and the push that was refused before
  // can now land.
  cg::start_pull(w.app(), true);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Pulled");
  cg::start_push(w.app(), std::nullopt);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Pushed");
  // A git:// address names no hosting site: View Log only, no Create Pull Request.
  EXPECT_EQ(collection_git::panel(w.app()).remote_output_flags, (std::vector<bool>{false}));
  // Rewrite and force push with a lease.
  w.repo.run("git commit -q --amend --allow-empty -m rewritten");
  // The commit was rewritten outside the panel, so the panel has to read the status again.
  w.refresh();
  w.take_runs();
  cg::ask_force_push(w.app());
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Force pushed");
  // The plain runner, with its settings: the output is not shown.
  EXPECT_TRUE(ran(w.take_runs(), "-c core.longpaths=true -c core.fsmonitor=false push "
                                 "--force-with-lease"));
  // Reads the remote repository directly, so the result does not rest on what the panel says.
  EXPECT_EQ(w.repo.run("git --git-dir='" + daemon->bare().string() + "' log -1 --format=%s main"),
            "rewritten\n");
  cg::start_pull(w.app(), false);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Already up to date");
  // Makes sure the pull left a log; otherwise the check after the fetch would pass without showing
  // that the log was dropped.
  ASSERT_TRUE(collection_git::panel(w.app()).remote_output);
  // A fetch that brings nothing prints nothing: the pull's output is not kept as its log.
  cg::start_fetch(w.app(), false);
  w.finish();
  EXPECT_EQ(collection_git::panel(w.app()).notice, "Fetched");
  EXPECT_EQ(collection_git::panel(w.app()).remote_output, std::nullopt);
}

// Git prints its CONFLICT lines on standard output; what the pull leaves in the work tree says
// what stopped it, not the fetch's lines that reached standard error.
TEST(GitPanelRemotes, APullThatConflictsSaysSoAndWhatToDo) {
  struct Case {
    bool rebase;
    const char *next;
  };
  // The advice depends on the kind of pull: a stopped merge is ended by a commit, a stopped rebase
  // by continuing it.
  for (const Case c : {Case{false, "commit."}, Case{true, "continue the rebase."}}) {
    SCOPED_TRACE(c.rebase ? "rebase" : "merge");
    // Inside the loop, so the second kind of pull does not meet what the first one pushed or
    // fetched.
    support::TempDir remote;
    const auto bare = remote.path() / "r.git";
    const auto other = remote.path() / "other";
    GitPanelWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.commit("one", 1700000000);
    // Publishes "one", clones it, and pushes a change to a.yml from the clone. The local commit
    // below changes the same line, so either kind of pull must stop.
    w.repo.run("git init -q --bare -b main '" + bare.string() + "' && git remote add origin '" +
               bare.string() + "' && git push -q -u origin main && git clone -q '" + bare.string() +
               "' '" + other.string() + "' && cd '" + other.string() +
               "' && echo theirs > a.yml && git -c user.name=B -c user.email=b@x commit -q -am "
               "theirs && git push -q origin main");
    w.repo.write("a.yml", "ours\n");
    w.repo.commit("ours", 1700000100);
    w.link(w.repo.root);
    cg::start_pull(w.app(), c.rebase);
    w.finish();
    const auto &git = collection_git::panel(w.app());
    EXPECT_TRUE(git.notice_is_error);
    EXPECT_EQ(git.notice, std::string("The pull stopped on a conflict in a.yml. Resolve it in the "
                                      "changes, stage the files, then ") +
                              c.next);
  }
}

// A switch git refuses over files it would overwrite says which and what to do, in one
// sentence; the edit stays and the branch does not change.
TEST(GitPanelRemotes, ASwitchThatWouldOverwriteAnEditSaysWhatToDo) {
  struct Case {
    const char *name;
    const char *setup;
    std::string notice;
  };
  // Two different refusals by git. In the first, a tracked file has an edit. In the second, b.yml
  // is taken out of main by a commit and written again, so it is untracked here but tracked on the
  // other branch.
  const Case cases[] = {
      {"edited", "echo mine > a.yml",
       "Switching to other would overwrite your uncommitted changes to a.yml. Commit or stash "
       "them, then switch again."},
      {"untracked", "git rm -q --cached b.yml && git commit -qm drop && echo mine > b.yml",
       "Switching to other would overwrite b.yml, which git does not track yet. Move them aside "
       "or commit them, then switch again."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.write("b.yml", "b\n");
    w.repo.commit("one", 1700000000);
    // The other branch changes both files, so each of them is one that the switch has to write.
    w.repo.run("git checkout -q -b other && echo other > a.yml && echo other > b.yml && "
               "git commit -qam other && git checkout -q main");
    w.repo.run(c.setup);
    w.link(w.repo.root);
    cg::start_switch_branch(w.app(), "other");
    w.finish();
    const auto &git = collection_git::panel(w.app());
    EXPECT_TRUE(git.notice_is_error);
    EXPECT_EQ(git.notice, c.notice);
    // Asks git which branch is checked out, as the panel could have changed its label without the
    // switch.
    EXPECT_EQ(w.repo.run("git branch --show-current"), "main\n");
  }
}

TEST(GitPanelRemotes, AsksForCredentialsThroughTheBridge) {
  // One server for both cases. It wants a login, so a push that brings none makes git ask.
  auto http = support::GitHttpPeer::start("tester", "s3cret");
  struct Case {
    const char *name;
    // The replies in the order git asks for them: first the user name, then the password. A
    // nullopt cancels the question.
    std::deque<std::optional<std::string>> answers;
    std::string notice;
  };
  const Case cases[] = {
      {"answered", {"tester", "s3cret"}, "Pushed"},
      {"cancelled", {std::nullopt}, "Authentication failed. Check your git credentials."},
  };
  // The port is picked at run time and is part of git's question, so the expected text is put
  // together here.
  const std::string host = "127.0.0.1:" + std::to_string(http->port());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.commit(c.name, 1700000000);
    // An empty helper clears the list of credential helpers from the machine's own git settings.
    // Without it a stored login could answer and no question would reach the panel.
    w.repo.run("git config credential.helper '' && git remote add origin " + http->url());
    w.link(w.repo.root);
    w.answers = c.answers;
    cg::start_push(w.app(), std::nullopt);
    w.finish();
    EXPECT_EQ(collection_git::panel(w.app()).notice, c.notice);
    ASSERT_GE(w.prompts.size(), 1u);
    // The flag says whether the answer is masked: false for the user name here, true for the
    // password below.
    EXPECT_EQ(w.prompts[0],
              (std::pair<std::string, bool>{"Username for 'http://" + host + "': ", false}));
    // Only the answered case goes on to the password, and that question already names the user
    // given a moment before.
    if (c.answers.size() == 2) {
      ASSERT_EQ(w.prompts.size(), 2u);
      EXPECT_EQ(w.prompts[1], (std::pair<std::string, bool>{
                                  "Password for 'http://tester@" + host + "': ", true}));
    }
  }
}

// A remote address that carries its login: neither the name nor the password reaches the notice
// or git's output log, whether the push lands or the login is refused.
TEST(GitPanelRemotes, ALoginInTheRemoteAddressShowsNowhere) {
  const std::string user = "carol", password = "pw-in-url-42";
  auto http = support::GitHttpPeer::start(user, password);
  struct Case {
    const char *name;
    std::string password;
    std::string notice;
  };
  // The right login comes first, so the server has its commit before the wrong password is tried.
  const Case cases[] = {
      {"the right login", password, "Pushed"},
      {"a wrong password", "not-" + password, "Authentication failed. Check your git credentials."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.commit("one", 1700000000);
    const std::string url = "http://" + user + ":" + c.password + "@" + http->url().substr(7);
    w.repo.run("git config credential.helper '' && git remote add origin '" + url + "'");
    w.link(w.repo.root);
    cg::start_push(w.app(), std::nullopt);
    w.finish();
    const auto &git = collection_git::panel(w.app());
    EXPECT_EQ(git.notice, c.notice);
    EXPECT_TRUE(w.prompts.empty()) << "the address answers for itself";
    // A failed push keeps no output log; the landed one names the remote without its login.
    const std::string log = git.remote_output.value_or("");
    if (c.notice == "Pushed") {
      // The host and port must still be there, so a log that is simply blank does not pass for one
      // with the login removed.
      EXPECT_NE(log.find("127.0.0.1:" + std::to_string(http->port())), std::string::npos) << log;
    }
    // The name counts as a secret too, and the password looked for is the one in this case's
    // address, right or wrong.
    for (const std::string &secret : {user, c.password}) {
      EXPECT_EQ(git.notice.value_or("").find(secret), std::string::npos) << secret;
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
    }
  }
  // Looks into the server's repository after both cases, since the notice alone does not prove
  // that the commit arrived.
  GitRepo helper;
  EXPECT_EQ(helper.run("git --git-dir='" + http->bare().string() + "' log -1 --format=%s main"),
            "one\n")
      << "the right login pushed";
}

} // namespace
} // namespace selvor::testing
