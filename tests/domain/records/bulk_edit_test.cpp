/*
 * Checks the text form of key/value rows and the helpers that set variable rows and read scope
 * words. Rows turn into lines of the form "key: value // description", with a leading "//" for a
 * disabled row, and the lines are parsed back into rows. Some rows are ambiguous as text, so the
 * reader can also take the previous rows and keep those whose line did not change. The variable
 * tests cover updating a row in place against appending one, and what such an update leaves alone.
 */
#include "domain/records/bulk_edit.h"
#include "domain/records/variable_rows.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// Fills in an empty description and an enabled row, so a case spells out only what differs from
// that.
KeyValue kv(std::string k, std::string v, std::string d = "", bool enabled = true) {
  return KeyValue{std::move(k), std::move(v), std::move(d), enabled};
}

TEST(BulkEdit, RowsBecomeLinesAndReadBack) {
  std::vector<KeyValue> rows{kv("a", "1", "  note  ", false), kv("Accept", "application/json")};
  // The description is trimmed on the way out, so "  note  " does not come back with its spaces.
  EXPECT_EQ(rows_to_bulk_text(rows), "//a: 1 // note\nAccept: application/json");
  // The reader accepts CRLF line ends, skips the empty line and trims around both key and value.
  auto back = bulk_text_to_rows("//a: 1 // note\r\n\n  Accept :  application/json  ");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], kv("a", "1", "note", false));
  EXPECT_EQ(back[1], kv("Accept", "application/json"));
  EXPECT_EQ(bulk_text_to_rows("lonely"), (std::vector<KeyValue>{kv("lonely", "")}));
  EXPECT_TRUE(bulk_text_to_rows("").empty());
  EXPECT_TRUE(rows_to_bulk_text({}).empty());
}

TEST(BulkEdit, OneLineReadsAsItIsTyped) {
  // The first colon ends the key, so "a:b:c" gives "a" and "b:c". A "//" starts a description only
  // with white space on both sides: "a//b" is all key, and "2 //" at the end of a line is still
  // all value.
  struct Case {
    const char *line;
    KeyValue row;
  } cases[] = {
      {"  // X-Trace : 1 // debug  ", kv("X-Trace", "1", "debug", false)},
      {"a:b:c", kv("a", "b:c")},
      {"a//b", kv("a//b", "")},
      {"key // note", kv("key", "", "note")},
      {"//", kv("", "", "", false)},
      // A note just begun: the separator with its trailing space already ends the value.
      {"X: 1 // ", kv("X", "1")},
      {"X: 1 //  \t", kv("X", "1")},
      {"  //b //   ", kv("b", "", "", false)},
      {"c: 2 //", kv("c", "2 //")},
      {"d: 3 //  x ", kv("d", "3", "x")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parse_bulk_line(c.line), c.row);
  }
  // A line of white space gives no row at all, unlike "//", which gives a disabled row with an
  // empty key.
  EXPECT_EQ(parse_bulk_line(" \t "), std::nullopt);
}

TEST(BulkEdit, AnUnchangedLineKeepsItsRow) {
  // A key with ":" and a value with " // " do not survive a plain reading.
  std::vector<KeyValue> rows{kv("urn:x", "1"), kv("Link", "a // b"), kv("n", "2")};
  std::string text = rows_to_bulk_text(rows);
  // Read without the old rows, "urn:x: 1" splits at its first colon into "urn" and "x: 1", and "a
  // // b" loses "b" to the description.
  EXPECT_NE(bulk_text_to_rows(text), rows);
  EXPECT_EQ(bulk_text_to_rows(text, rows), rows);
  // Edited lines are read; the others stay as they were.
  std::string edited = "urn:x: 1\nLink: a // b\nn: 3\nnew: row";
  // The first two lines equal what their rows render to and so keep those rows, while "n: 3" and
  // "new: row" match no old row and are parsed.
  auto got = bulk_text_to_rows(edited, rows);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], rows[0]);
  EXPECT_EQ(got[1], rows[1]);
  EXPECT_EQ(got[2], kv("n", "3"));
  EXPECT_EQ(got[3], kv("new", "row"));
}

TEST(VariableRows, UpsertSetsTheFirstRowAndItsKindKeepingSecretAndLocal) {
  std::vector<EnvVar> rows(2);
  rows[0].key = "token";
  rows[0].enabled = false;
  rows[0].secret = true;
  rows[0].local = true;
  rows[1].key = "token";
  // Two rows share the key. The first one is updated and enabled again, though it was disabled,
  // and the second stays empty.
  upsert_variable_row(rows, "token", "abc", EnvVarKind::json);
  EXPECT_EQ(rows[0].value, "abc");
  EXPECT_TRUE(rows[0].enabled);
  EXPECT_TRUE(rows[0].secret);
  EXPECT_TRUE(rows[0].local);
  EXPECT_EQ(rows[0].kind, EnvVarKind::json);
  EXPECT_TRUE(rows[1].value.empty());
  upsert_variable_row(rows, "id", "7", std::nullopt);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].enabled);
  EXPECT_FALSE(rows[2].secret);
  EXPECT_FALSE(rows[2].kind.has_value());
  // A row declared text stays so when plain text is written; a value of its own kind replaces it.
  rows[2].kind = EnvVarKind::text;
  upsert_variable_row(rows, "id", "8", std::nullopt);
  EXPECT_EQ(rows[2].kind, EnvVarKind::text);
  upsert_variable_row(rows, "id", "9", EnvVarKind::number);
  EXPECT_EQ(rows[2].kind, EnvVarKind::number);
}

// Scope words are trimmed and matched without regard to case, but the whole word must match, so
// "globals" is refused.
TEST(VariableRows, ScopeWords) {
  EXPECT_EQ(parse_scope_word(" Global "), VarTarget::global);
  EXPECT_EQ(parse_scope_word("REQUEST"), VarTarget::request);
  EXPECT_EQ(parse_scope_word("globals"), std::nullopt);
  EXPECT_EQ(parse_scope_word(""), std::nullopt);
}

} // namespace
} // namespace selvor
