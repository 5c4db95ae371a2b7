/*
 * Checks how request tables are edited as plain text: rows become lines, the lines become rows
 * again, and the settings numbers have text copies of their own. A DerivedTexts holds the open
 * table and these texts; toggle_bulk_edit opens, switches or closes it, and sync_derived_inputs
 * refreshes it from the request. The field that has the focus is passed in each time, because it
 * decides whether focus is dropped and which text must not be overwritten. bulk_text_to_rows goes
 * the other way and needs the earlier rows to restore what a line cannot express.
 */
#include "input/bulk_edit_mode.h"

#include "domain/records/bulk_edit.h"

#include <gtest/gtest.h>

#include <limits>

namespace selvor::input {
namespace {

KeyValue kv(std::string k, std::string v, std::string d = "", bool enabled = true) {
  return KeyValue{std::move(k), std::move(v), std::move(d), enabled};
}

RequestState request_with_rows() {
  RequestState r = default_request_state();
  r.params = {kv("page", "2")};
  // The disabled row comes out as a line starting with "//", so the text still carries the enabled
  // flag.
  r.headers = {kv("Accept", "text/plain"), kv("X-Off", "1", "", false)};
  r.form_params = {kv("name", "Ada", "first name")};
  return r;
}

TEST(BulkEditMode, ATableOpensWithItsRowsAsTextAndItsName) {
  struct Case {
    BulkTable table;
    const char *text;
    const char *status;
  };
  const Case cases[] = {
      {BulkTable::parameters, "page: 2", "Editing parameters as text"},
      {BulkTable::headers, "Accept: text/plain\n//X-Off: 1", "Editing headers as text"},
      {BulkTable::form_fields, "name: Ada // first name", "Editing fields as text"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    DerivedTexts texts;
    auto out = toggle_bulk_edit(texts, c.table, request_with_rows(), FieldId::none());
    EXPECT_EQ(texts.table, c.table);
    EXPECT_EQ(texts.bulk_text, c.text);
    EXPECT_EQ(out.status, c.status);
    EXPECT_TRUE(out.focus_bulk_field);
    EXPECT_FALSE(out.drop_focus);
  }
}

TEST(BulkEditMode, TogglingTheSameTableTwiceLeavesBulkEditEmpty) {
  // Focus is dropped only when the bulk field itself held it.
  struct Case {
    FieldId focused;
    bool drops;
  };
  const Case cases[] = {
      {field(FieldKind::BulkEdit), true}, {field(FieldKind::Url), false}, {FieldId::none(), false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(field_kind_name(c.focused.kind));
    DerivedTexts texts;
    // This first toggle only opens the table; the second, with the same table, is the one under
    // test.
    toggle_bulk_edit(texts, BulkTable::headers, request_with_rows(), FieldId::none());
    auto out = toggle_bulk_edit(texts, BulkTable::headers, request_with_rows(), c.focused);
    EXPECT_EQ(texts.table, BulkTable::none);
    EXPECT_EQ(texts.bulk_text, "");
    EXPECT_EQ(out.drop_focus, c.drops);
    EXPECT_FALSE(out.focus_bulk_field);
    EXPECT_EQ(out.status, "");
  }
}

TEST(BulkEditMode, AnotherTableSwitchesStraightToItsText) {
  DerivedTexts texts;
  toggle_bulk_edit(texts, BulkTable::parameters, request_with_rows(), FieldId::none());
  // Focus is in the bulk field here, yet it is kept, because the field stays open and only its
  // text changes.
  auto out = toggle_bulk_edit(texts, BulkTable::form_fields, request_with_rows(),
                              field(FieldKind::BulkEdit));
  EXPECT_EQ(texts.table, BulkTable::form_fields);
  EXPECT_EQ(texts.bulk_text, "name: Ada // first name");
  EXPECT_FALSE(out.drop_focus);
  EXPECT_EQ(out.status, "Editing fields as text");
}

TEST(BulkEditMode, SyncFollowsTheRequestExceptInTheFieldBeingTyped) {
  RequestState r = request_with_rows();
  // The largest 32-bit value must come out as 4294967295; a signed conversion on the way would
  // show -1.
  r.settings.max_redirects = std::numeric_limits<std::uint32_t>::max();
  r.settings.timeout_secs = 0;
  struct Case {
    FieldId focused;
    const char *bulk, *redirects, *timeout;
  };
  const Case cases[] = {
      {FieldId::none(), "page: 2", "4294967295", "0"},
      {field(FieldKind::BulkEdit), "typed", "4294967295", "0"},
      {field(FieldKind::SettingsMaxRedirects), "page: 2", "typed", "0"},
      {field(FieldKind::SettingsTimeout), "page: 2", "4294967295", "typed"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(field_kind_name(c.focused.kind));
    // Every text starts as "typed", so a text that still says so after the sync was left alone,
    // and a replaced one shows the request's value.
    DerivedTexts texts{BulkTable::parameters, "typed", "typed", "typed"};
    sync_derived_inputs(texts, r, c.focused);
    EXPECT_EQ(texts.bulk_text, c.bulk);
    EXPECT_EQ(texts.max_redirects_text, c.redirects);
    EXPECT_EQ(texts.timeout_text, c.timeout);
  }
  // Without a bulk table the bulk text is left alone.
  DerivedTexts off{BulkTable::none, "", "", ""};
  // The request does have rows, so an empty bulk text shows that no table was read, while the
  // timeout is still written.
  sync_derived_inputs(off, r, FieldId::none());
  EXPECT_EQ(off.bulk_text, "");
  EXPECT_EQ(off.timeout_text, "0");
}

TEST(BulkEditMode, ATabSwitchShowsTheNewTabsRowsOnTheNextFrame) {
  DerivedTexts texts;
  toggle_bulk_edit(texts, BulkTable::headers, request_with_rows(), FieldId::none());
  RequestState other = default_request_state();
  other.headers = {kv("Host", "example.test")};
  // No second toggle is needed: the open table stays headers, and its text is rebuilt from
  // whichever request is passed in.
  sync_derived_inputs(texts, other, FieldId::none());
  EXPECT_EQ(texts.table, BulkTable::headers);
  EXPECT_EQ(texts.bulk_text, "Host: example.test");
}

TEST(BulkEditMode, RowsReadBackUnchangedKeepTheirRowExactly) {
  // Keys with ":" and values with " // " do not survive a plain reading of their line.
  const std::vector<std::vector<KeyValue>> cases = {
      {kv("urn:isbn", "1")},
      {kv("Link", "<a> // <b>")},
      {kv("a:b", "c // d", "note")},
      {kv("t", "1", "  padded note  ")},
      {kv("//x", "1", "", false)},
      {kv(" spaced ", " v ")},
      {kv("", "")},
      {kv("same", "1"), kv("same", "1", "", false), kv("same", "1")},
  };
  for (const auto &rows : cases) {
    RequestState r = default_request_state();
    r.headers = rows;
    DerivedTexts texts;
    toggle_bulk_edit(texts, BulkTable::headers, r, FieldId::none());
    SCOPED_TRACE(texts.bulk_text);
    // The same rows are passed as the earlier ones, so an untouched line can be matched to its row
    // instead of being parsed. Parsing alone would lose details such as the padding in "  padded
    // note  ".
    EXPECT_EQ(bulk_text_to_rows(texts.bulk_text, rows), rows);
  }
}

TEST(BulkEditMode, AnEditedLineIsReadWhileTheOthersKeepTheirRows) {
  std::vector<KeyValue> rows{kv("urn:x", "1"), kv("Link", "a // b"), kv("n", "2")};
  // The lines are also reordered, so rows must be found by their text and not by position: the
  // first and last lines return rows[1] and rows[0] whole, and only "n: 3" is parsed afresh.
  auto got = bulk_text_to_rows("Link: a // b\nn: 3\nurn:x: 1", rows);
  EXPECT_EQ(got, (std::vector<KeyValue>{rows[1], kv("n", "3"), rows[0]}));
}

} // namespace
} // namespace selvor::input
