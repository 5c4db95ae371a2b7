// The per-item pieces of the git lists and the feedback form, their presses through the seams.
#include "features/git/app_git_repository.h"
#include "tests/features/request/rows/rows_window.h"

#include "features/git/panel/git_list_chips.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

// The git views' handle over the test window's root object.
git::GitUpdate update_of(const gui::WeakEntity<SelvorApp> &weak) {
  return [weak](const git::GitUpdate::AppOnly &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      fn(a);
      cx.notify();
    });
  };
}

TEST(KeystrokeLabels, ModifiersInTheirOrderAndTheKeyCapitalised) {
  struct Case {
    const char *keystroke, *label;
  };
  const Case cases[] = {
      {"ctrl-shift-k", "Ctrl-Shift-K"},
      {"shift-ctrl-k", "Ctrl-Shift-K"},
      {"cmd-alt-p", "Super-Alt-P"},
      {"ctrl--", "Ctrl--"},
      {"-", "-"},
      {"", "-"},
      {"a", "A"},
      {"Ctrl-k", "K"},
      {"pagedown", "PageDown"},
      {"alt-pageup", "Alt-PageUp"},
      {"hyper-x", "X"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(keystroke_label_text(c.keystroke), c.label) << c.keystroke;
  RowsWindow w([](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    auto labels = keystroke_labels({"a", "ctrl-s"}, default_shell_colors().text_muted);
    for (std::size_t i = 0; i < labels.size(); ++i)
      out.push_back(
          gui::div().id(gui::ElementId("label", i)).flex_row().child(std::move(labels[i])));
    return out;
  });
  EXPECT_EQ(w.text("label-0"), "A");
  EXPECT_EQ(w.text("label-1"), "Ctrl-S");
}

struct RecordingGit : AppGitRepository {
  std::vector<std::string> calls;
  std::vector<DiffCommitScope> scopes;
  void set_diff_commit(SelvorApp &, const DiffCommitScope &scope, gui::Point) override {
    calls.push_back("diff");
    scopes.push_back(scope);
  }
  void select_graph_commit(SelvorApp &, std::size_t row) override {
    calls.push_back(fmt::format("select {}", row));
  }
};

TEST(GitListChips, ChipsMakeTheirCommitTheDiffScope) {
  auto git = std::make_shared<RecordingGit>();
  const DiffCommitScope commit{"abc123", "Fix login", {"v1", "v2", "v3", "v4", "v5"}, std::nullopt};
  const std::vector<GraphRef> refs = {{"main", GraphRef::Kind::checked_out},
                                      {"v1.0", GraphRef::Kind::tag}};
  auto chip = [](const std::string &name) -> gui::AnyElement { return gui::text(name); };
  auto graph_chip = [](const std::string &name, bool checked_out, gui::ElementId id) {
    return gui::div().id(std::move(id)).child(gui::text(checked_out ? "* " + name : name));
  };
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &weak) {
    const git::GitUpdate update = update_of(weak);
    auto out = history_tag_chips(update, 4, commit, chip);
    for (auto &e : graph_ref_chips(update, 7, commit, refs, graph_chip))
      out.push_back(std::move(e));
    out.push_back(
        gui::div()
            .id("file-row")
            .on_mouse_down(gui::MouseButton::left,
                           graph_file_row_press(
                               update, 2, {"abc123", "Fix login", {"src/a.cpp"}, std::nullopt}))
            .child(gui::text("src/a.cpp")));
    return out;
  });
  w.app().services.git = git;
  // At most three tag chips, whatever the number of names.
  EXPECT_TRUE(w.has("git-commit-4-tag-2"));
  EXPECT_FALSE(w.has("git-commit-4-tag-3"));
  EXPECT_EQ(w.text("git-graph-chip-7-0"), "* main");
  w.press("git-commit-4-tag-1");
  w.press("git-graph-chip-7-0");
  w.press("git-graph-chip-7-1");
  w.press("file-row");
  EXPECT_EQ(git->calls, (std::vector<std::string>{"diff", "select 7", "diff", "select 7", "diff",
                                                  "select 2", "diff"}));
  ASSERT_EQ(git->scopes.size(), 4u);
  EXPECT_EQ(git->scopes[0].single, "v2");
  EXPECT_EQ(git->scopes[0].names.size(), 5u);
  EXPECT_EQ(git->scopes[1], (DiffCommitScope{"abc123", "Fix login", {}, "main"}));
  EXPECT_EQ(git->scopes[2], (DiffCommitScope{"abc123", "Fix login", {"v1.0"}, std::nullopt}));
  EXPECT_EQ(git->scopes[3].names, std::vector<std::string>{"src/a.cpp"});
}

TEST(FeedbackScreenshots, RemoveHandsOverTheChipsOwnIndex) {
  std::vector<std::size_t> removed;
  std::vector<std::filesystem::path> shots = {
      "/tmp/a.png", "/tmp/" + std::string(120, 'b') + ".png", "/tmp/c.png"};
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    for (std::size_t i = 0; i < shots.size(); ++i)
      out.push_back(feedback_screenshot_chip(i, shots[i], default_shell_colors(),
                                             [&](std::size_t index) { removed.push_back(index); }));
    return out;
  });
  // A long name is cut: the remove button stays inside the chip.
  auto chip = w.window().find("feedback-screenshot-1");
  auto remove = w.window().find("feedback-screenshot-remove-1");
  ASSERT_TRUE(chip && remove);
  EXPECT_LE(remove->origin.x + remove->size.width, chip->origin.x + chip->size.width);
  w.press("feedback-screenshot-remove-2");
  shots.erase(shots.begin());
  w.redraw();
  w.press("feedback-screenshot-remove-1");
  EXPECT_FALSE(w.has("feedback-screenshot-2"));
  EXPECT_EQ(removed, (std::vector<std::size_t>{2, 1}));
}

} // namespace
} // namespace selvor::ui
