// The fields of the environment panel in the running program, with its real storage and two
// git copies of real collections: whatever ends an edit (Tab, Shift+Tab, Escape, Enter, a click
// elsewhere, a switch of tab, a choice in the switcher), what was typed key by key lands in the
// file of the list the field opened on and in no other, and a field only passed through writes
// nothing.
#include "app/selvor_app.h"
#include "features/environments/environments.h"
#include "features/sidebar/request_actions.h"
#include "support/run_command.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace selvor {
namespace {

namespace fs = std::filesystem;

void commit(const fs::path &folder) {
  const std::string git =
      "git -C '" + folder.string() + "' -c user.name=t -c user.email=t@example.com ";
  ASSERT_EQ(
      support::run_command(git + "init -q && " + git + "add -A && " + git + "commit -qm f").status,
      0);
}

// Every file but git's own, by its path under `root`.
std::map<std::string, std::string> files_of(const fs::path &root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      out[fs::relative(it->path(), root).string()] = support::read_text_file(it->path());
  }
  return out;
}

std::set<std::string> changed(const std::map<std::string, std::string> &before,
                              const std::map<std::string, std::string> &after) {
  std::set<std::string> out;
  for (const auto &[path, text] : before)
    if (!after.contains(path) || after.at(path) != text)
      out.insert(path);
  for (const auto &[path, text] : after)
    if (!before.contains(path))
      out.insert(path);
  return out;
}

class PanelFields : public ::testing::Test {
public:
  void SetUp() override {
    // Y is the collection whose environment is edited; X the other one.
    y_ = w_.copy_of_fixture("usebruno__bruno");
    x_ = w_.copy_of_fixture("DEFRA__waste-regulator-case-management");
    ASSERT_NO_FATAL_FAILURE(commit(y_));
    ASSERT_NO_FATAL_FAILURE(commit(x_));
    w_.open(y_);
    w_.open(x_);
    w_.click("folder-header-oc-folder-variable-datatypes");
    w_.click("collection-item-oc-variable-datatypes/typed-vars.yml");
    y_tab_ = app().shell.tabs.active_request_tab_id;
    // A tab of its own, to switch to.
    sidebar::open_request_tab(app(), "oc-health.yml");
    w_.settle();
    x_tab_ = app().shell.tabs.active_request_tab_id;
    ASSERT_NE(x_tab_, y_tab_);
    for (const auto &c : app().collections()) {
      if (fs::path(c.linked_path) == y_)
        y_id_ = c.id;
      if (fs::path(c.linked_path) == x_)
        x_id_ = c.id;
    }
    w_.click(y_tab_);
    w_.click("env-manager-button");
    ASSERT_TRUE(app().layout.env_panel_open);
  }

  SelvorApp &app() { return w_.app(); }
  std::map<std::string, std::string> files() {
    w_.flush();
    w_.settle();
    std::map<std::string, std::string> out;
    for (const auto &[path, text] : files_of(y_))
      out["y/" + path] = text;
    for (const auto &[path, text] : files_of(x_))
      out["x/" + path] = text;
    return out;
  }
  // The panel open on Y's environment `name`, on the Collection tab.
  void show_y_environment(const std::string &name) {
    if (shell_tab() != y_tab_)
      w_.click(y_tab_);
    if (!app().layout.env_panel_open)
      w_.click("env-manager-button");
    w_.click("env-tab-1");
    std::optional<std::string> id;
    for (const auto &c : app().collections())
      if (c.id == y_id_)
        for (const auto &e : c.environments)
          if (e.name == name)
            id = e.id;
    ASSERT_TRUE(id) << name;
    sidebar::select_collection_environment(app(), y_id_, *id);
    w_.settle();
    const auto target = sidebar::env_panel_target(app());
    ASSERT_TRUE(target);
    ASSERT_EQ(sidebar::target_names(app(), *target),
              (std::pair<std::string, std::string>{name, "bruno-yml-testbench"}));
  }
  std::string shell_tab() { return app().shell.tabs.active_request_tab_id; }
  // A press inside the field's input, near its left edge, then its caret to the end.
  void open_field(FieldId f) {
    if (f.kind == FieldKind::EnvName) {
      w_.click("env-name");
      ASSERT_TRUE(w_.window().keystrokes("ctrl-a"));
    } else {
      const gui::ElementId id = field_element_id(f);
      test_click(fmt::format("{}-{}", id.name, id.index.value_or(0)));
      ASSERT_TRUE(w_.window().keystrokes("end"));
    }
    w_.settle();
    ASSERT_EQ(app().shell.focus.focused_field, f);
  }
  void test_click(const std::string &id) {
    w_.window().draw();
    auto b = w_.window().find(id);
    ASSERT_TRUE(b) << id;
    const gui::Point p{b->origin.x + 12, b->origin.y + b->size.height / 2};
    w_.window().mouse_down(p);
    w_.window().mouse_up(p);
    w_.settle();
  }
  // Key by key, a frame after each.
  void type(const std::string &text) {
    for (char ch : text) {
      w_.window().type_text(std::string(1, ch));
      w_.settle();
    }
  }

  testing::StartedWindow w_;
  fs::path y_, x_;
  std::string y_id_, x_id_, y_tab_, x_tab_;
};

// The panel showed Y's "Local" and was closed; a request of X came in front. Opened again, the
// environment created in the switcher is the one the panel edits: the variable typed there goes
// into X's new file, and Y's files stay as they were.
TEST_F(PanelFields, AVariableTypedAfterACreateGoesIntoTheActiveCollection) {
  w_.click("env-switcher-button");
  type("Local");
  ASSERT_TRUE(w_.window().keystrokes("enter"));
  w_.settle();
  w_.click("env-manager-button");
  ASSERT_FALSE(app().layout.env_panel_open);
  w_.click(x_tab_);
  w_.click("env-manager-button");
  const auto before = files();
  w_.click("env-switcher-button");
  type("Stage Two");
  ASSERT_TRUE(w_.window().keystrokes("enter"));
  w_.settle();
  ASSERT_EQ(app().status_message, "Created environment Stage Two");
  w_.click("env-add-variable");
  type("stageVar");
  const auto after = files();
  EXPECT_EQ(changed(before, after), std::set<std::string>{"x/environments/stage-two.yml"});
  EXPECT_NE(after.at("x/environments/stage-two.yml").find("- name: stageVar\n"), std::string::npos);
}

struct Ending {
  const char *name;
  std::function<void(PanelFields &, testing::StartedWindow &)> run;
};

TEST_F(PanelFields, WhatIsTypedLandsOnlyInTheListTheFieldOpenedOn) {
  const Ending endings[] = {
      {"tab", [](PanelFields &, auto &w) { ASSERT_TRUE(w.window().keystrokes("tab")); }},
      {"shift-tab",
       [](PanelFields &, auto &w) { ASSERT_TRUE(w.window().keystrokes("shift-tab")); }},
      {"escape", [](PanelFields &, auto &w) { ASSERT_TRUE(w.window().keystrokes("escape")); }},
      {"enter", [](PanelFields &, auto &w) { ASSERT_TRUE(w.window().keystrokes("enter")); }},
      {"click elsewhere", [](PanelFields &, auto &w) { w.click("url-field"); }},
      {"tab switch", [](PanelFields &f, auto &w) { w.click(f.x_tab_); }},
      {"switcher",
       [](PanelFields &f, auto &w) {
         w.click("env-switcher-button");
         f.type("Prod");
         ASSERT_TRUE(w.window().keystrokes("enter"));
       }},
  };
  struct Kind {
    FieldId field;
    const char *suffix;
  };
  const Kind kinds[] = {
      {field(FieldKind::EnvVarKey, 0), "_k"},
      {field(FieldKind::EnvVarValue, 0), "_v"},
      {field(FieldKind::EnvName), "Renamed"},
  };
  std::string name = "Local", key = "host";
  int n = 0;
  for (const Kind &kind : kinds)
    for (const Ending &ending : endings) {
      SCOPED_TRACE(fmt::format("{} then {}", field_kind_name(kind.field.kind), ending.name));
      // Passed through: nothing is written anywhere.
      ASSERT_NO_FATAL_FAILURE(show_y_environment(name));
      auto before = files();
      ASSERT_NO_FATAL_FAILURE(open_field(kind.field));
      ASSERT_NO_FATAL_FAILURE(ending.run(*this, w_));
      w_.settle();
      EXPECT_EQ(changed(before, files()), std::set<std::string>{});

      // Typed: only its own file changes, and holds what was typed.
      ASSERT_NO_FATAL_FAILURE(show_y_environment(name));
      before = files();
      ASSERT_NO_FATAL_FAILURE(open_field(kind.field));
      const std::string typed = fmt::format("{}{}", kind.suffix, ++n);
      ASSERT_NO_FATAL_FAILURE(type(typed));
      ASSERT_NO_FATAL_FAILURE(ending.run(*this, w_));
      w_.settle();
      if (kind.field.kind == FieldKind::EnvName && app().shell.focus.focused_field == kind.field) {
        // Still in the field: Enter has committed the name; otherwise it is committed once the
        // field is left, not before.
        if (std::string_view(ending.name) != "enter") {
          EXPECT_EQ(changed(before, files()), std::set<std::string>{});
        }
        w_.click("url-field");
      }
      const auto after = files();
      std::set<std::string> want = {"y/environments/" + name + ".yml"};
      if (kind.field.kind == FieldKind::EnvName) {
        name = typed;
        want.insert("y/environments/" + name + ".yml");
        EXPECT_TRUE(after.contains("y/environments/" + name + ".yml"));
      } else {
        const std::string &text = after.at("y/environments/" + name + ".yml");
        // The edited row, known by its other cell: the key cell ends in what was typed, the
        // value cell holds it where the caret was.
        if (kind.field.kind == FieldKind::EnvVarKey)
          key += typed;
        const auto row = text.find("  - name: " + key + "\n    value: ");
        ASSERT_NE(row, std::string::npos) << text;
        if (kind.field.kind == FieldKind::EnvVarValue) {
          const std::string line =
              text.substr(row, text.find('\n', text.find("value: ", row)) - row);
          EXPECT_NE(line.find(typed), std::string::npos) << text;
        }
      }
      EXPECT_EQ(changed(before, after), want);
    }
}

} // namespace
} // namespace selvor
