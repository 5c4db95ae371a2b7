/*
 * Checks how inputs are stored and found by field and owner, and how an input's colours are
 * chosen. put_new_input derives the owner part of the key with owner_key, and find takes the same
 * field and owners, so a test can store under one tab and look up under another. The colour test
 * stands apart and needs no app.
 */
#include "input/hosted_inputs.h"

#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::input;

// A new input stored for the field and its owner, as the window's one way of making them does.
gui::Entity<TextInput> put_new_input(HostedInputs &hosted, gui::App &app, const FieldId &field,
                                     const FieldOwners &owners, TextInputOptions options) {
  HostedInput entry;
  entry.input = new_text_input(app, std::move(options));
  // owner_key settles how much of the owners counts for this field, so two tabs can come to the
  // same key.
  return hosted.put({owner_key(field, owners), field}, std::move(entry)).input;
}

TEST(HostedInputs, EachTabKeepsItsOwnRequestFields) {
  gui::TestApp t;
  HostedInputs hosted;
  FieldOwners tab1{"request-tab-1"}, tab2{"request-tab-2"};
  auto url = field(FieldKind::Url);
  auto a = put_new_input(hosted, t.app(), url, tab1, {});
  auto b = put_new_input(hosted, t.app(), url, tab2, {});
  EXPECT_FALSE(a == b);
  (void)a.update(
      [](TextInput &in, TextInput::Cx &cx) { in.replace_range_recorded(0, 0, "one", cx); });
  (void)b.update(
      [](TextInput &in, TextInput::Cx &cx) { in.replace_range_recorded(0, 0, "two", cx); });
  EXPECT_EQ(hosted.find(url, tab1)->read().text, "one");
  EXPECT_EQ(hosted.find(url, tab2)->read().text, "two");
  // One recorded replacement makes one undo step; a second would mean the other tab's edit had
  // landed here.
  EXPECT_EQ(hosted.find(url, tab1)->read().undo_stack.size(), 1u);
  // A field of no request is shared by every tab.
  auto search = field(FieldKind::SidebarSearch);
  auto s1 = put_new_input(hosted, t.app(), search, tab1, {});
  EXPECT_TRUE(hosted.find(search, tab2).value() == s1);
  // Scope scripts follow the selected scope.
  auto script = FieldId::scope_script(ScriptPhase::Tests);
  auto x = put_new_input(hosted, t.app(), script, {"request-tab-1", "Shop / Orders"}, {});
  auto y = put_new_input(hosted, t.app(), script, {"request-tab-1", "Shop"}, {});
  EXPECT_FALSE(x == y);
  EXPECT_FALSE(hosted.find(FieldId::at_row(FieldKind::HeaderValue, 0), tab1));
  // The focused input gives its field back.
  auto key = hosted.field_for_focus(b.read().focus_handle.id());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->owner, "request-tab-2");
  EXPECT_EQ(key->field, url);
  hosted.drop_owner("request-tab-2");
  EXPECT_FALSE(hosted.find(url, tab2));
  EXPECT_TRUE(hosted.find(url, tab1));
}

TEST(HostedInputs, ThemeColoursOrTheBuiltInOnes) {
  ThemeFieldColors theme{{1, 0, 0, 1}, {0, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 0.25f}};
  auto c = text_input_colors(std::span(&theme, 1), 0);
  // Hues run from 0 to 1: red is 0, and green, at 120 of 360 degrees, is 1/3.
  EXPECT_FLOAT_EQ(c.text->h, 0);
  EXPECT_FLOAT_EQ(c.caret->h, 1.f / 3);
  EXPECT_FLOAT_EQ(c.placeholder.s, 0); // grey: no hue, no saturation
  EXPECT_FLOAT_EQ(c.placeholder.l, 0.5f);
  EXPECT_FLOAT_EQ(c.selection.a, 0.25f);
  auto builtin = text_input_colors(std::span(&theme, 1), 1); // index == count
  EXPECT_EQ(builtin.caret->to_rgba(), 0x8737EDFFu);
  // Alpha is the low byte; 46 of 255 is about 0.18.
  EXPECT_EQ(builtin.selection.to_rgba() & 0xFF, 46u);
}

} // namespace
