// What the git modals read off the git state: the commit modal's branch and title limit, the
// output log's lines and the credential modal's question.
#include "features/git/git_modals.h"
#include "features/sync/close_sync.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

// The status has the same suggested message in every case. The second branch name sits on the view
// itself, outside the status.
GitModalsView with_status(std::optional<std::string> branch, std::optional<std::string> second) {
  GitModalsView v;
  v.status = GitModalsView::Status{std::move(branch), "Update a.txt"};
  v.second_branch = std::move(second);
  return v;
}

// Three fallbacks in order: the status's branch, the second branch, then "(no branch)". With no
// status at all the label is "<no branch>" and the placeholder is a general one, so the two
// bracket styles tell an unread status from a missing branch.
TEST(GitCommitModal, BranchLabelAndPlaceholderFollowTheStatus) {
  GitModalsView none;
  EXPECT_EQ(commit_branch_label(none), "<no branch>");
  EXPECT_EQ(commit_message_placeholder(none), "Enter commit message");
  struct Case {
    std::optional<std::string> branch, second;
    const char *label;
  };
  for (const Case &c : {Case{"main", "other", "main"}, Case{std::nullopt, "feature", "feature"},
                        Case{std::nullopt, std::nullopt, "(no branch)"}}) {
    const auto v = with_status(c.branch, c.second);
    EXPECT_EQ(commit_branch_label(v), c.label);
    EXPECT_EQ(commit_message_placeholder(v), "Update a.txt");
  }
}

// The limit itself is still allowed: with 3, "abc" passes and "abcd" does not. Counting bytes
// would refuse "ééé", which has six.
TEST(GitCommitModal, TitleLimitCountsCharactersOfTheFirstLine) {
  struct Case {
    const char *message;
    std::size_t limit;
    bool too_long;
  };
  for (const Case &c : {
           Case{"a very long first line", 0, false}, // no limit set
           Case{"abcd", 3, true},
           Case{"abc", 3, false},
           Case{"abc\r\n", 3, false},                       // the line end is no character
           Case{"abc\r\r\nbody", 3, false},                 // git drops every CR at the end
           Case{"abc\nbody that is much longer", 3, false}, // only the first line counts
           Case{"\xC3\xA9\xC3\xA9\xC3\xA9", 3, false},      // "ééé": three characters, six bytes
           Case{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, true},
       })
    EXPECT_EQ(commit_title_too_long(c.message, c.limit), c.too_long) << c.message;
}

TEST(GitStashModal, TitlesFollowTheMode) {
  EXPECT_EQ(stash_modal_title(StashMode::all), "Stash all changes");
  EXPECT_EQ(stash_modal_title(StashMode::tracked), "Stash tracked changes");
  EXPECT_EQ(stash_modal_title(StashMode::staged), "Stash staged changes");
}

// A line break ends a line and does not open a new one: "one\r\ntwo\r\n" is two lines. An empty
// text has no lines, while a lone "\n" is one empty line, and blank lines in the middle stay.
TEST(GitRemoteLog, LinesDropWindowsLineEndsAndAFinalBreak) {
  using L = std::vector<std::string>;
  struct Case {
    const char *text;
    L lines;
  };
  for (const Case &c : {
           Case{"", {}},
           Case{"one\r\ntwo\r\n", {"one", "two"}},
           Case{"one\n\nthree", {"one", "", "three"}},
           Case{"\n", {""}},
           Case{"To origin\r\n ! [rejected]\n", {"To origin", " ! [rejected]"}},
       })
    EXPECT_EQ(remote_log_lines(c.text), c.lines) << c.text;
}

// The running operation gives the title, and one without a title of its own, such as "Committing",
// reads plain "git". The question's wording decides the mask: passwords and passphrases are
// hidden, a user name and a yes/no answer are not. With nothing waiting there is no prompt.
TEST(GitCredentialModal, PromptTitleFieldAndMaskByTheWaitingQuestion) {
  struct Case {
    GitPromptState state;
    std::optional<GitPrompt> prompt;
  };
  const auto ask = [](std::string q, std::optional<std::string> status = std::nullopt) {
    GitPromptState s;
    s.askpass_question = std::move(q);
    s.operation_status = std::move(status);
    return s;
  };
  // Both questions wait at once here. The sync's must win, with its own field, or the answer would
  // go to the wrong asker.
  GitPromptState sync;
  sync.sync_prompt = "Password for 'https://me@example.com':";
  sync.askpass_question = "ignored while the sync waits";
  GitPromptState no_remote;
  no_remote.no_remote = true;
  const std::string origin = "This repository has no remote. URL for 'origin':";
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {ask("Password for 'https://me@host':", "Pulling"),
       GitPrompt{"git pull", "Password for 'https://me@host':", FieldKind::GitSecret, true}},
      {ask("Username for 'https://host':", "Pushing"),
       GitPrompt{"git push", "Username for 'https://host':", FieldKind::GitSecret, false}},
      {ask("Are you sure you want to continue connecting (yes/no)?", "Fetching"),
       GitPrompt{"git fetch", "Are you sure you want to continue connecting (yes/no)?",
                 FieldKind::GitSecret, false}},
      {ask("Enter passphrase for key:"),
       GitPrompt{"git", "Enter passphrase for key:", FieldKind::GitSecret, true}},
      {ask("Enter passphrase for key:", "Committing"),
       GitPrompt{"git", "Enter passphrase for key:", FieldKind::GitSecret, true}},
      {sync, GitPrompt{"git sync", *sync.sync_prompt, FieldKind::SyncSecret, true}},
      {no_remote, GitPrompt{"git push", origin, FieldKind::GitRemoteUrl, false}},
  };
  for (const Case &c : cases) {
    const auto got = git_prompt_label(c.state);
    // Stops the test on a mismatch, since the lines below read both optionals. A state that
    // rightly has no prompt is skipped next.
    ASSERT_EQ(got.has_value(), c.prompt.has_value());
    if (!got)
      continue;
    EXPECT_EQ(got->title, c.prompt->title);
    EXPECT_EQ(got->question, c.prompt->question);
    EXPECT_EQ(got->answer, c.prompt->answer) << got->question;
    EXPECT_EQ(got->secret, c.prompt->secret) << got->question;
  }
}

// Six rows is the limit. A seventh change becomes the "and 1 more" text, and at exactly six there
// is no such text, rather than "and 0 more".
TEST(CloseSyncPrompt, ShowsSixChangesWithTheirNonZeroCounts) {
  EXPECT_EQ(close_sync_message(std::string("me/sync")),
            "These haven't been pushed to me/sync yet.");
  EXPECT_EQ(close_sync_message(std::nullopt), "These haven't been pushed yet.");

  std::vector<SyncChangeSummary> changes;
  changes.reserve(7);
  for (int i = 0; i < 7; ++i)
    changes.push_back({"item " + std::to_string(i), 1, 0, 0});
  auto rows = close_sync_rows(changes);
  EXPECT_EQ(rows.shown.size(), 6u);
  EXPECT_EQ(rows.more, "and 1 more");
  // Down to six changes, the edge where all of them fit.
  changes.pop_back();
  rows = close_sync_rows(changes);
  EXPECT_EQ(rows.shown.size(), 6u);
  EXPECT_EQ(rows.more, std::nullopt);

  using T = std::vector<std::string>;
  // The counts come in a fixed order with the signs +, ~ and U+2212, the real minus sign, so a
  // plain hyphen would not match. A zero count is left out, and three zeros give an empty list.
  EXPECT_EQ(change_count_texts({"a", 3, 1, 2}), (T{"+3", "~1", "\u22122"}));
  EXPECT_EQ(change_count_texts({"a", 0, 0, 4}), (T{"\u22124"}));
  EXPECT_EQ(change_count_texts({"a", 0, 0, 0}), T{});
}

} // namespace
} // namespace selvor::shell
