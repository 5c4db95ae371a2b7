#include "keymap/app_actions.h"

#include "gui/keymap/action.h"

#include <gtest/gtest.h>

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
  const auto types = selvor_action_types();
  ASSERT_EQ(types.size(), 85u);
  for (const gui::ActionType &type : types) {
    auto plain = gui::action_registry().build(type.name);
    ASSERT_TRUE(plain) << type.name;
    auto with_argument = gui::action_registry().build(type.name, R"({"x": [1, "y"]})");
    ASSERT_TRUE(with_argument) << type.name;
    EXPECT_EQ(*plain, *with_argument) << type.name;
    const AppActionIndex index = app_action_index_of(*plain);
    if (type.name.starts_with("selvor::"))
      EXPECT_EQ(app_action_full_name(index), type.name);
    else
      EXPECT_EQ(index, no_app_action) << type.name;
  }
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
