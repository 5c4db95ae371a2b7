#include "keymap/app_actions.h"

#include "gui/keymap/action.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace selvor;

TEST(AppActions, NamesResolveToTheirIndex) {
  struct Case {
    const char *name;
    std::optional<AppActionIndex> index;
  };
  const Case cases[] = {
      {"selvor::SendRequest", 17},
      {"sendRequest", 17},
      {"request::Send", 17},
      {"closeBruno", 33},
      {"closeApp", 33},
      {"app::Close", 33},
      {"switchToTabGroup", 5},
      {"switchToTabAtPosition", 5},
      {"sidebar::Collapse", 16},
      {"git::StageAndNext", 30},
      {"SendRequest", std::nullopt},
      {"sendrequest", std::nullopt},
      {" sendRequest", std::nullopt},
      {"gui::Unbind", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(app_action_from_name(c.name), c.index) << c.name;
  for (AppActionIndex i = 0; i < app_action_count; ++i) {
    EXPECT_EQ(app_action_from_name(app_action_full_name(i)), i);
    EXPECT_EQ(app_action_from_name(app_action_keymap_id(i)), i);
  }
  EXPECT_EQ(app_action_display_name(18), "Change Orientation");
  EXPECT_EQ(app_action_keymap_id(33), "closeBruno");
}

TEST(AppActions, EveryActionIsRegisteredAndBuildsIgnoringItsArgument) {
  register_selvor_actions();
  std::map<std::string_view, int> per_namespace;
  AppActionIndex next_app_action = 0;
  for (std::string_view name : gui::action_registry().names()) {
    const std::string_view space = name.substr(0, name.find("::"));
    if (space != "selvor" && space != "text_input" && space != "menu")
      continue;
    ++per_namespace[space];
    auto plain = gui::action_registry().build(name);
    ASSERT_TRUE(plain) << name;
    auto with_argument = gui::action_registry().build(name, R"({"x": [1, "y"]})");
    ASSERT_TRUE(with_argument) << name;
    EXPECT_EQ(*plain, *with_argument) << name;
    const AppActionIndex index = app_action_index_of(*plain);
    if (space == "selvor")
      EXPECT_EQ(index, next_app_action++) << name; // registered in index order
    else
      EXPECT_EQ(index, no_app_action) << name;
  }
  EXPECT_EQ(per_namespace,
            (std::map<std::string_view, int>{{"menu", 7}, {"selvor", 34}, {"text_input", 44}}));
  EXPECT_EQ(app_action_index_of(*gui::action_registry().build("text_input::Paste")), no_app_action);
  EXPECT_EQ(app_action_index_of(*gui::action_registry().build("menu::Confirm")), no_app_action);
  EXPECT_EQ(app_action_index_of(gui::Action(gui::NoAction)), no_app_action);
}

TEST(AppActions, GroupsCoverEveryActionOnceInOrder) {
  std::vector<int> seen;
  for (const KeymapActionGroup &g : keymap_action_groups())
    for (int i = g.first; i <= g.last; ++i)
      seen.push_back(i);
  ASSERT_EQ(seen.size(), app_action_count);
  for (int i = 0; i < app_action_count; ++i)
    EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

} // namespace
