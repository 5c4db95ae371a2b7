/*
 * Runs the git panel's actions in a headless window against a real repository. Most tests build a
 * history with shell commands, link the repository to the window, call an action, and then look at
 * the panel's shared state, the recorded git command lines or the repository itself. Actions
 * change the state at once while git works on behind them, so the order of calls matters: checks
 * before finish() see what the panel shows while git is still running, and checks after it see the
 * outcome. A refresh() is needed before the state can be compared with git's own view, and
 * take_runs() empties the record so that earlier commands can't satisfy a later search.
 */
#include "tests/features/git/git_panel_window.h"

#include "domain/records/library_tree.h"
#include "features/git/git_operations.h"
#include "features/git/graph/git_graph.h"
#include "features/git/panel_actions.h"
#include "features/git/picker/git_picker.h"
#include "gui/testing/headless_platform.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
using git::testing::GitRepo;

// Joins the index and work tree letters into the two-character form the tables use, so {U'A', U'
// '} reads "A ". The narrowing casts are enough because status letters are ASCII.
std::string letters(std::pair<char32_t, char32_t> xy) {
  return {static_cast<char>(xy.first), static_cast<char>(xy.second)};
}

TEST(GitPanelActions, StagingShowsTheNewLettersBeforeGitAnswers) {
  struct Case {
    const char *before;
    const char *staged;
    const char *unstaged;
  };
  // X and Y before, after staging, after unstaging.
  const Case cases[] = {
      {"??", "A ", " ?"}, {" M", "M ", " M"}, {"M ", "M ", " M"}, {"MM", "M ", " M"},
      {" D", "D ", " D"}, {"AD", "D ", "??"}, {"MD", "D ", " D"}, {"DD", "DD", "DD"},
      {"A ", "A ", "??"}, {"AM", "M ", "??"}, {" A", "A ", " A"}, {"AA", "AA", "AA"},
      {"UU", "UU", "UU"}, {"MA", "A ", " A"}, {"DU", "DU", "DU"}, {"R ", "R ", " R"},
  };
  for (const auto &c : cases) {
    // Going through unsigned char keeps a negative char from being sign-extended into a huge
    // char32_t.
    const char32_t x = static_cast<unsigned char>(c.before[0]);
    const char32_t y = static_cast<unsigned char>(c.before[1]);
    EXPECT_EQ(letters(cg::letters_after_staging(x, y, true)), c.staged) << c.before;
    EXPECT_EQ(letters(cg::letters_after_staging(x, y, false)), c.unstaged) << c.before;
  }
}

TEST(GitPanelActions, TogglingAFileStagesOrUnstagesItWithItsRename) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.write("old.yml", "o\n");
  w.repo.commit("one", 1700000000);
  w.repo.run("git mv old.yml new.yml && echo n > n.yml");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  // Looks the entry up anew on each call, so it sees the predicted letters as well as those a
  // refresh brought. A path without an entry gives "--", which is no status pair and so can't pass
  // for one.
  auto letters_of = [&](const std::string &path) {
    for (const auto &e : git.status->entries)
      if (e.path == path)
        return letters({e.x, e.y});
    return std::string("--");
  };
  ASSERT_EQ(letters_of("n.yml"), "??");
  w.take_runs();
  git.view.entry_menu_path = "n.yml";
  cg::toggle_entry_staging(w.app(), "n.yml");
  // Read before finish(), so these letters are the panel's prediction; the same check after the
  // refresh below shows that git agrees with it.
  EXPECT_EQ(letters_of("n.yml"), "A ");
  EXPECT_EQ(git.operation, "Staging");
  EXPECT_FALSE(git.view.entry_menu_path) << "staging closes the panel's menus";
  w.finish();
  w.refresh();
  EXPECT_EQ(letters_of("n.yml"), "A ");
  // A fully staged rename unstages with both paths, its letters left for git to tell.
  ASSERT_EQ(letters_of("new.yml"), "R ");
  w.take_runs();
  cg::toggle_entry_staging(w.app(), "new.yml");
  EXPECT_EQ(letters_of("new.yml"), "R ");
  w.finish();
  // In the index a rename is a deletion of old.yml plus an addition of new.yml, so resetting
  // new.yml alone would leave the deletion staged. Only the tail of the command is compared,
  // because what comes before the subcommand is not this test's concern.
  bool both = false;
  for (const auto &r : w.take_runs())
    both = both || r.ends_with("reset --quiet -- new.yml old.yml");
  EXPECT_TRUE(both);
  w.refresh();
  EXPECT_EQ(letters_of("new.yml"), "??");
  // Nothing in the status under that path: nothing runs.
  cg::toggle_entry_staging(w.app(), "missing.yml");
  // The earlier unstaging has finished, so an operation set here could only come from the call
  // with the missing path.
  EXPECT_FALSE(git.operation);
}

TEST(GitPanelActions, SectionsStageAndDiscardAsOne) {
  GitPanelWindow w;
  w.repo.write("s.yml", "s\n");
  w.repo.write("m.yml", "m\n");
  w.repo.commit("one", 1700000000);
  // Leaves one file in each state: s.yml fully staged, m.yml changed only in the work tree, n.yml
  // untracked.
  w.repo.run("echo s2 > s.yml && git add s.yml && echo m2 > m.yml && echo n > n.yml");
  auto &git = cg::panel(w.app());
  git.prefs.group_by = GitGroupBy::staging;
  w.link(w.repo.root);
  auto paths_of = [&](std::string_view section) {
    std::vector<std::string> out;
    for (const auto &e : cg::section_entries(w.app(), section))
      out.push_back(e.path);
    return out;
  };
  EXPECT_EQ(paths_of("Staged"), (std::vector<std::string>{"s.yml"}));
  EXPECT_EQ(paths_of("Unstaged"), (std::vector<std::string>{"m.yml", "n.yml"}));
  // Under the staging grouping no entry belongs to "Tracked", and asking for it yields an empty
  // list.
  EXPECT_TRUE(paths_of("Tracked").empty());
  // A section of only fully staged files unstages; one with any unstaged change stages (the
  // file just unstaged is among them by then).
  w.take_runs();
  // Order matters here: this unstages s.yml, which then joins m.yml and n.yml, so the next toggle
  // has three files to stage.
  cg::toggle_section_staging(w.app(), "Staged");
  w.finish();
  cg::toggle_section_staging(w.app(), "Unstaged");
  w.finish();
  const auto runs = w.take_runs();
  auto ran = [&](const std::string &tail) {
    return std::any_of(runs.begin(), runs.end(),
                       [&](const std::string &r) { return r.ends_with(tail); });
  };
  EXPECT_TRUE(ran("reset --quiet -- s.yml"));
  // Tracked m.yml and s.yml come before untracked n.yml. For update-index, --add admits files the
  // index lacks and --remove takes out files gone from disk, so one command serves new, changed
  // and deleted files alike.
  EXPECT_TRUE(ran("update-index --add --remove -- m.yml s.yml n.yml"));
  // Discarding a section asks once for all of its files.
  w.refresh();
  // The previous toggle staged all three files, so the section now holds them in plain path order,
  // with n.yml an added file and no longer untracked.
  cg::ask_discard_section(w.app(), "Staged");
  ASSERT_TRUE(git.confirmation);
  EXPECT_EQ(git.confirmation->title, "Discard changes to these files?");
  EXPECT_EQ(git.confirmation->paths, (std::vector<std::string>{"m.yml", "n.yml", "s.yml"}));
  EXPECT_EQ(git.confirmation->message, "m.yml\nn.yml\ns.yml\n\nNew files are moved to the trash.");
}

// Each question must clear the picker, the view options and the branch field before its modal
// shows, and must hand the focus back to the field that had it before the picker opened.
TEST(GitPanelActions, AConfirmationClosesWhatCouldSitAboveItsModal) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  // Stashing cleans the work tree and provides stash 0 for the drop question; the last echo then
  // gives the discard question a change to ask about.
  w.repo.run("echo b > a.yml && echo s > s.yml && git stash push -q -u -m wip && echo c > a.yml");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  const std::pair<const char *, std::function<void()>> asks[] = {
      {"discard", [&] { cg::ask_discard(w.app(), {"a.yml"}); }},
      {"drop stash", [&] { cg::ask_drop_stash(w.app(), 0); }},
      {"force push", [&] { cg::ask_force_push(w.app()); }},
  };
  for (const auto &[name, ask] : asks) {
    // Without this reset the confirmation left by the previous row would satisfy the check after
    // ask().
    git.confirmation.reset();
    git.branch_input_open = true;
    git.branch_name_text = "topic";
    // The commit message field is focused first so that the picker has a focus to remember and
    // give back.
    shell::focus_field(w.app().shell, field(FieldKind::GitCommitMessage));
    cg::open_git_picker(w.app(), 1, false);
    ASSERT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitPickerQuery)) << name;
    // Set after the picker has opened, so that only ask() can be what turns it off.
    git.view.view_options_open = true;
    ask();
    ASSERT_TRUE(git.confirmation) << name;
    EXPECT_FALSE(git.picker_open) << name;
    EXPECT_FALSE(git.view.view_options_open) << name;
    EXPECT_FALSE(git.branch_input_open) << name;
    EXPECT_TRUE(git.branch_name_text.empty()) << name;
    EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitCommitMessage))
        << name << ": the picker gives the focus back";
  }
}

// Ties together two functions that must know the same set of menus: panel_has_open_state() has to
// notice each row's state, and close_git_menus() has to clear it. A new menu needs a row here, or
// nothing in this test notices when one of the two forgets it.
TEST(GitPanelActions, EveryMenuOfThePanelClosesTogether) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  const std::pair<const char *, std::function<void()>> opens[] = {
      {"picker", [&] { git.picker_open = true; }},
      {"picker filter menu", [&] { git.picker_flag = git.picker_open = true; }},
      {"commit options", [&] { git.view.commit_menu_open = true; }},
      {"stage menu", [&] { git.view.stage_menu_open = true; }},
      {"view options", [&] { git.view.view_options_open = true; }},
      {"file menu", [&] { git.view.entry_menu_path = "a.yml"; }},
      {"row menu", [&] { git.view.panel_menu_open = true; }},
      {"remote menu", [&] { git.view.remote_menu_open = true; }},
      {"target menu", [&] { git.view.target_menu_open = true; }},
      {"commit menu", [&] { git.commit_menu = cg::CommitMenu{}; }},
      {"co-authors", [&] { git.co_author_candidates.emplace(); }},
      {"graph view menu", [&] { git.graph.view_menu_open = true; }},
  };
  for (const auto &[name, open] : opens) {
    // Checked before opening as well, so state left over from the previous row can't make the next
    // check pass.
    EXPECT_FALSE(w.app().services.git->panel_has_open_state(w.app())) << name;
    open();
    EXPECT_TRUE(w.app().services.git->panel_has_open_state(w.app())) << name;
    cg::close_git_menus(git);
    EXPECT_FALSE(w.app().services.git->panel_has_open_state(w.app())) << name;
    // Checked on its own: a filter flag left behind could go unnoticed once the picker itself
    // counts as closed.
    EXPECT_FALSE(git.picker_flag) << name;
  }
}

// The rows also fix which reason wins. The conflict row has an empty message and still reports the
// conflict, and a running operation overrides every other answer. Untracked files alone don't
// count as something to commit, but amending needs no changes at all.
TEST(GitPanelActions, CommitBlockerSaysWhyNoCommitCanBeMade) {
  struct Case {
    const char *name;
    std::string setup;
    std::string message;
    bool amend;
    std::optional<std::string> blocker;
  };
  // The message " \n" counts as empty because it holds only whitespace. A tracked change need not
  // be staged to allow a commit.
  const Case cases[] = {
      {"staged, no message", "echo b > a.yml && git add a.yml", " \n", false, "No commit message"},
      {"staged with a message", "echo b > a.yml && git add a.yml", "m", false, std::nullopt},
      {"modified, not staged", "echo b > a.yml", "m", false, std::nullopt},
      {"only untracked", "echo n > n.yml", "m", false, "No changes to commit"},
      {"only untracked, amending", "echo n > n.yml", "m", true, std::nullopt},
      {"nothing changed", "true", "m", false, "No changes to commit"},
      {"conflict",
       "git checkout -q -b side && echo s > a.yml && git commit -qam s && git checkout -q main && "
       "echo m > a.yml && git commit -qam m && (git merge side >/dev/null 2>&1 || true)",
       "", false, "You must resolve conflicts before committing"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.link_after(c.setup);
    cg::set_commit_message(w.app(), c.message);
    cg::panel(w.app()).commit_amend = c.amend;
    EXPECT_EQ(cg::commit_blocker(w.app()), c.blocker);
    // A push is enough to block the commit, though the text speaks of a commit. Setting the name
    // by hand starts no command, which is why it is also cleared by hand below.
    cg::panel(w.app()).operation = "Pushing";
    EXPECT_EQ(cg::commit_blocker(w.app()), "Commit in progress");
    cg::panel(w.app()).operation.reset();
  }
  // With no repository linked there is no status to read, and the answer is the same as for an
  // unchanged repository.
  GitPanelWindow none;
  EXPECT_EQ(cg::commit_blocker(none.app()), "No changes to commit");
}

TEST(GitPanelActions, BranchFieldCommitEditorAndCoAuthors) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  // Gives the history a second author, so that the co-author list has somebody to offer.
  w.repo.run("echo b > a.yml && git -c user.name=Bo -c user.email=bo@example.com commit -qam two");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  git.branch_name_text = "   ";
  cg::create_branch_from_input(w.app());
  EXPECT_FALSE(git.operation);
  git.branch_name_text = "  topic ";
  git.branch_input_open = true;
  cg::create_branch_from_input(w.app());
  // Checked before finish(): the field is emptied when the creation starts, not when git reports
  // success. The notice below shows that the surrounding spaces were trimmed from the name.
  EXPECT_TRUE(git.branch_name_text.empty());
  EXPECT_FALSE(git.branch_input_open);
  w.finish();
  EXPECT_EQ(git.notice, "Created topic");

  git.view.commit_menu_open = true;
  cg::open_commit_editor(w.app());
  EXPECT_TRUE(git.commit_editor_open);
  EXPECT_FALSE(git.view.commit_menu_open);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitCommitMessage));
  cg::close_commit_editor(w.app());
  EXPECT_FALSE(git.commit_editor_open);
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::none());

  // The list is read in the background; closed before it arrives, it stays closed.
  cg::toggle_co_author_list(w.app());
  cg::toggle_co_author_list(w.app());
  w.window.test().run_until_parked();
  // Leaves the background read time to end, so that a late result would be delivered by the next
  // run_until_parked() and caught. With no pause the check could pass merely because nothing had
  // arrived yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  w.window.test().run_until_parked();
  EXPECT_FALSE(git.co_author_candidates);
  cg::toggle_co_author_list(w.app());
  // Polls for up to 500 rounds of 10 ms, about five seconds, and stops as soon as the list is
  // there.
  for (int i = 0; i < 500 && !git.co_author_candidates; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.window.test().run_until_parked();
  }
  ASSERT_TRUE(git.co_author_candidates);
  ASSERT_EQ(*git.co_author_candidates, (std::vector<git::CoAuthor>{{"Bo", "bo@example.com"}}));
  cg::set_commit_message(w.app(), "Fix\n");
  cg::add_co_author(w.app(), git.co_author_candidates->front());
  // The trailing newline of "Fix\n" is replaced by one blank line, which git needs to tell
  // trailers from the message body. Adding the same person again takes the trailer and that blank
  // line away.
  EXPECT_EQ(cg::commit_message(w.app()), "Fix\n\nCo-authored-by: Bo <bo@example.com>");
  cg::add_co_author(w.app(), git.co_author_candidates->front());
  EXPECT_EQ(cg::commit_message(w.app()), "Fix");
  cg::toggle_co_author_list(w.app());
  EXPECT_FALSE(git.co_author_candidates);
}

TEST(GitPanelActions, PullRequestPageOfTheCurrentBranch) {
  struct Case {
    const char *name;
    std::string setup;
    std::optional<std::string> page;
    std::string notice;
  };
  // The first row has two remotes, and the branch's configured one, fork, wins over origin. Its
  // "#" must become %23, or a browser would take the rest of the name for a fragment. The second
  // row turns an SSH address into a web page on the same host.
  const Case cases[] = {
      {"upstream's remote",
       "git remote add fork https://github.com/me/r.git && git remote add origin "
       "https://codeberg.org/o/r && git checkout -q -b 'fix#2' && git config branch.fix#2.remote "
       "fork && git config branch.fix#2.merge refs/heads/fix#2 && git update-ref "
       "refs/remotes/fork/fix#2 HEAD",
       "https://github.com/me/r/pull/new/fix%232", ""},
      {"first remote without an upstream",
       "git remote add lab git@gitlab.com:o/r.git && git checkout -q -b topic",
       "https://gitlab.com/o/r/-/merge_requests/new?merge_request%5Bsource_branch%5D=topic", ""},
      {"no remote", "git checkout -q -b topic", std::nullopt,
       "No pull request page is known for this remote."},
      {"unknown site", "git remote add origin /srv/r.git", std::nullopt,
       "No pull request page is known for this remote."},
      {"detached", "git checkout -q --detach", std::nullopt, "Check out a branch first"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GitPanelWindow w;
    w.link_after(c.setup);
    auto &opened = w.window.test().platform().opened_urls;
    opened.clear();
    cg::open_pull_request_page(w.app());
    // An empty list is mapped to nullopt first, since back() on an empty vector is undefined.
    EXPECT_EQ(opened.empty() ? std::nullopt : std::optional(opened.back()), c.page);
    EXPECT_EQ(cg::panel(w.app()).notice.value_or(""), c.notice);
    EXPECT_EQ(cg::panel(w.app()).notice_is_error, !c.notice.empty());
  }
}

TEST(GitPanelActions, AChangedFileOpensItsRequest) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("other.yml", "x\n");
  w.link(w.repo.root);
  // The collection is built in memory and this test never writes its folder, so the lookup has to
  // work from the paths alone.
  LibraryCollection c;
  c.id = "col";
  c.name = "col";
  c.linked_path = (w.repo.root / "col").string();
  RequestItem nested;
  nested.id = "oc-users/get.yml";
  RequestItem top;
  top.id = "oc-top.yml";
  c.items.push_back(nested);
  c.items.push_back(top);
  collections_mut(w.app()).push_back(c);
  // The id is "oc-" plus the path below the collection's folder, with a leading "items/" dropped:
  // col/items/users/get.yml becomes oc-users/get.yml.
  EXPECT_EQ(cg::find_request_for_path(w.app(), "col/items/users/get.yml"), "oc-users/get.yml");
  EXPECT_EQ(cg::find_request_for_path(w.app(), "col/top.yml"), "oc-top.yml");
  EXPECT_EQ(cg::find_request_for_path(w.app(), "other.yml"), std::nullopt);
  // A path that climbs out of the repository finds nothing, even though its tail matches a known
  // request.
  EXPECT_EQ(cg::find_request_for_path(w.app(), "../col/top.yml"), std::nullopt);
  // The changed file as a refresh lists it.
  cg::panel(w.app()).status->entries.push_back({"col/items/users/get.yml", {}, U'?', U'?'});
  cg::open_entry_request(w.app(), "col/items/users/get.yml");
  const auto *tab = shell::active_request_tab_mut(w.app().shell);
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->saved_request_id, "oc-users/get.yml");
  EXPECT_EQ(tab->collection_id, "col");
}

TEST(GitPanelActions, UncommittingAPushedCommitAsksFirst) {
  GitPanelWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1700000000);
  w.repo.write("a.yml", "b\n");
  w.repo.commit("two", 1700000100);
  // Writing the remote-tracking ref by hand makes the commit look pushed without a reachable
  // remote.
  w.repo.run("git remote add origin /nonexistent && git config branch.main.remote origin && "
             "git config branch.main.merge refs/heads/main && "
             "git update-ref refs/remotes/origin/main HEAD");
  w.link(w.repo.root);
  auto &git = cg::panel(w.app());
  ASSERT_EQ(git.pushed_upstream_remote, "origin");
  cg::request_uncommit(w.app());
  ASSERT_TRUE(git.confirmation);
  EXPECT_EQ(git.confirmation->title, "Are you sure?");
  EXPECT_EQ(git.confirmation->message, "This commit was already pushed to origin.");
  EXPECT_EQ(git.confirmation->confirm_label, "Uncommit");
  // Nothing runs while the question is open; run_git_confirmation() starts the uncommit.
  EXPECT_FALSE(git.operation);
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_EQ(git.notice, "Uncommitted the last commit");
  // A commit the upstream lacks goes at once.
  w.repo.commit("three", 1700000200);
  w.refresh();
  ASSERT_FALSE(git.pushed_upstream_remote);
  cg::request_uncommit(w.app());
  EXPECT_FALSE(git.confirmation);
  EXPECT_EQ(git.operation, "Uncommitting");
  w.finish();
}

} // namespace
} // namespace selvor::testing
