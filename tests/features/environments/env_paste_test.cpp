// KEY=VALUE lines pasted into the environment editor become rows.
#include "app/services/collection_storage_services.h"
#include "domain/opencollection/environments.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "input/field_id.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Whether a file under `folder` holds `text`.
bool saved_under(const fs::path &folder, const std::string &text) {
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() &&
        support::read_text_file(entry.path()).find(text) != std::string::npos)
      return true;
  return false;
}

TEST(EnvPaste, LinesThatGiveRows) {
  struct Case {
    const char *text;
    Rows rows;
  } cases[] = {
      {"A=1\r\nB=2", {{"A", "1"}, {"B", "2"}}},
      // One assignment is pasted as text.
      {"A=1", {}},
      {"A=1\n", {}},
      {"export TOKEN=abc\nexporter=1\n", {{"TOKEN", "abc"}, {"exporter", "1"}}},
      {"1KEY=x\nMY-KEY=x\nKEY\n_KEY=\nB=2", {{"_KEY", ""}, {"B", "2"}}},
      {"A=\"  in quotes \"\nB='single'\nC='mixed\"\nD=\"\nE=a=b=c",
       {{"A", "  in quotes "}, {"B", "single"}, {"C", "'mixed\""}, {"D", "\""}, {"E", "a=b=c"}}},
      {"# comment\n\nA=1 # not a comment\n   \n", {}},
      {"# comment\nA=1\n\n  B = two words  \n", {{"A", "1"}, {"B", "two words"}}},
      // A lone carriage return stays inside the line.
      {"A=1\rB=2\nC=3", {{"A", "1\rB=2"}, {"C", "3"}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_env_paste_rows(c.text), c.rows) << c.text;
}

// Pasted with Ctrl+V into the empty row of a linked collection's environment: three rows, the
// focus on the last key, and the rows in the environment's .local.yml, not its shared file.
TEST(EnvPaste, PastedRowsOfALinkedEnvironmentStayOnThisMachine) {
  testing::StartedWindow w;
  const fs::path linked = w.copy_of_fixture("usebruno__bruno");
  w.open(linked);
  ASSERT_EQ(w.app().collections().size(), 1u);
  std::string env_id;
  for (const auto &e : w.app().collections()[0].environments)
    if (e.name == "Local")
      env_id = e.id;
  ASSERT_FALSE(env_id.empty());
  toggle_environment_panel(w.app());
  set_env_editing_id(w.app(), env_id);
  w.window().window().refresh();
  w.settle();
  w.click("env-add-variable");
  const auto &rows = *editing_variables(w.app());
  const std::size_t empty_row = rows.size() - 1;
  ASSERT_EQ(w.app().shell.focus.focused_field, field(FieldKind::EnvVarKey, empty_row));

  w.test().platform().write_to_clipboard("API_KEY=s3cret\nexport REGION=eu\nUSER='me'\n");
  ASSERT_TRUE(w.window().keystrokes("ctrl-v"));
  w.settle();
  const auto &after = *editing_variables(w.app());
  ASSERT_EQ(after.size(), empty_row + 3);
  EXPECT_EQ(after[empty_row].key, "API_KEY");
  EXPECT_EQ(after[empty_row].value, "s3cret");
  EXPECT_EQ(after[empty_row + 2].key, "USER");
  EXPECT_EQ(after[empty_row + 2].value, "me");
  for (std::size_t i = empty_row; i < after.size(); ++i)
    EXPECT_TRUE(after[i].local && after[i].enabled) << i;
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::EnvVarKey, empty_row + 2));
  EXPECT_EQ(w.app().status_message, "Pasted 3 variables, kept on this machine (.local.yml)");

  w.flush();
  const std::string shared = support::read_text_file(linked / "environments/Local.yml");
  const std::string local = support::read_text_file(
      opencollection::environment_local_path(linked / "environments/Local.yml"));
  EXPECT_EQ(shared.find("s3cret"), std::string::npos) << shared;
  EXPECT_NE(local.find("s3cret"), std::string::npos) << local;
  EXPECT_NE(local.find("REGION"), std::string::npos) << local;
}

// The same lines pasted into the empty row of the request variables: the row takes the first,
// the others follow it, and the focus is on the last key.
TEST(EnvPaste, LinesPastedIntoARequestVariableBecomeRows) {
  testing::StartedWindow w;
  shell::new_request_tab(w.app().shell);
  w.window().window().refresh();
  w.settle();
  w.click("request-tab-vars");
  w.click("add-request-variable");
  const auto &rows = shell::active_request_tab(w.app().shell).request.vars.pre_request;
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(w.app().shell.focus.focused_field, field(FieldKind::RequestVarKey, 0));

  w.app().status_message = "before";
  const std::uint64_t revision = w.app().services.storage->data_revision();
  w.test().platform().write_to_clipboard("API_KEY=s3cret\nREGION=eu\n");
  ASSERT_TRUE(w.window().keystrokes("ctrl-v"));
  w.settle();
  const auto &after = shell::active_request_tab(w.app().shell).request.vars.pre_request;
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].key, "API_KEY");
  EXPECT_EQ(after[0].value, "s3cret");
  EXPECT_EQ(after[1].key, "REGION");
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::RequestVarKey, 1));
  // Saved like a typed row, and without a word in the status bar.
  EXPECT_GT(w.app().services.storage->data_revision(), revision);
  EXPECT_EQ(w.app().status_message, "before");
  w.flush();
  EXPECT_TRUE(saved_under(w.data(), "REGION"));

  // From a row that holds text, every line goes to the end of the list.
  w.click(field_element_id(field(FieldKind::RequestVarKey, 0)).to_string());
  w.test().platform().write_to_clipboard("A=1\nB=2\n");
  ASSERT_TRUE(w.window().keystrokes("ctrl-v"));
  w.settle();
  const auto &more = shell::active_request_tab(w.app().shell).request.vars.pre_request;
  ASSERT_EQ(more.size(), 4u);
  EXPECT_EQ(more[0].key, "API_KEY");
  EXPECT_EQ(more[1].key, "REGION");
  EXPECT_EQ(more[2].key, "A");
  EXPECT_EQ(more[3].key, "B");
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::RequestVarKey, 3));

  // One assignment is no list of rows: it goes into the cell as text.
  w.click("add-request-variable");
  w.test().platform().write_to_clipboard("SOLO=1");
  ASSERT_TRUE(w.window().keystrokes("ctrl-v"));
  w.settle();
  const auto &solo = shell::active_request_tab(w.app().shell).request.vars.pre_request;
  ASSERT_EQ(solo.size(), 5u);
  EXPECT_EQ(solo[4].key, "SOLO=1");
  EXPECT_EQ(solo[4].value, "");
}

// Whatever the focus holds, pasted lines find the active tab's list: a focus on a row that is
// gone, or on no variable at all, appends them all.
TEST(EnvPaste, RequestVariableLinesAppendWhenTheFocusHasNoRowToFill) {
  testing::StartedWindow w;
  shell::new_request_tab(w.app().shell);
  auto &rows = shell::active_request_tab_mut(w.app().shell)->request.vars.pre_request;
  EnvVar kept;
  kept.key = "kept";
  kept.value = "1";
  rows.push_back(kept);
  for (const FieldId focused : {field(FieldKind::RequestVarValue, 7), FieldId{}}) {
    w.app().shell.focus.focused_field = focused;
    ASSERT_TRUE(shell::paste_request_var_rows(w.app(), "A=1\nB=2"));
    const auto &now = shell::active_request_tab(w.app().shell).request.vars.pre_request;
    ASSERT_GE(now.size(), 3u);
    EXPECT_EQ(now[0].key, "kept");
    EXPECT_EQ(now[now.size() - 2].key, "A");
    EXPECT_EQ(now.back().key, "B");
    EXPECT_TRUE(now.back().enabled && !now.back().secret && !now.back().local);
    EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::RequestVarKey, now.size() - 1));
  }
  EXPECT_EQ(shell::active_request_tab(w.app().shell).request.vars.pre_request.size(), 5u);
  EXPECT_FALSE(shell::paste_request_var_rows(w.app(), "just text"));
  EXPECT_FALSE(shell::paste_request_var_rows(w.app(), "ONE=1"));
}

} // namespace
} // namespace selvor::sidebar
