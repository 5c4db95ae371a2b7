// The table the shell dispatches fields through: each kind is given by one feature alone, and
// the row found for a kind is the one its feature gives.
#include "shell/field_kinds.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace selvor {
namespace {

TEST(FieldKindTable, EachKindHasOneOwnerAndItsRowIsTheOneFound) {
  const struct {
    const char *feature;
    std::span<const shell::FieldKindRow> (*rows)();
  } families[] = {
      {"request", shell::request_field_kinds}, {"environments", shell::environment_field_kinds},
      {"sidebar", shell::sidebar_field_kinds}, {"git", shell::git_field_kinds},
      {"sync", shell::sync_field_kinds},       {"settings", shell::settings_field_kinds},
      {"themes", shell::theme_field_kinds},    {"feedback", shell::feedback_field_kinds},
  };
  std::map<FieldKind, std::string> owner;
  for (const auto &family : families)
    for (const shell::FieldKindRow &row : family.rows()) {
      SCOPED_TRACE(fmt::format("{} in {}", field_kind_name(row.kind), family.feature));
      ASSERT_FALSE((FieldId{row.kind, 0}.is_none()));
      // A second row for a kind would silently replace the first.
      EXPECT_TRUE(owner.emplace(row.kind, family.feature).second)
          << "also given by " << owner[row.kind];
      const shell::FieldKindRow &found = shell::field_kind_row(row.kind);
      EXPECT_EQ(found.kind, row.kind);
      EXPECT_EQ(found.enter, row.enter);
      EXPECT_EQ(found.row_list, row.row_list);
      EXPECT_EQ(found.placeholder, row.placeholder);
      // A list that takes a new row from Tab is a list.
      EXPECT_TRUE(!row.add_row || row.row_list != 0);
    }
  // A kind no feature gives is a plain one-line field that takes Tab, and so is no field.
  for (FieldKind kind : {FieldKind::BinaryFilePath, FieldKind::None}) {
    const shell::FieldKindRow &plain = shell::field_kind_row(kind);
    EXPECT_EQ(plain.kind, kind);
    EXPECT_EQ(plain.mode, input::InputMode::single_line);
    EXPECT_TRUE(plain.takes_tab);
    EXPECT_EQ(plain.enter, nullptr);
  }
}

} // namespace
} // namespace selvor
