/*
 * Checks the conversions between a request's URL text and its editable rows: query rows read from
 * a URL and joined back, path parameters found and filled in, and blank header rows left out. Two
 * joins are covered that treat existing text differently: one builds the query anew from the rows,
 * the other rewrites the URL field and keeps unchanged pairs as typed. Both run through the same
 * table type and checking helper.
 */
#include "domain/url/request_url.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using namespace selvor;

// The description stays empty, which the tests that compare whole rows or check for an empty
// description rely on.
KeyValue row(std::string key, std::string value, bool enabled = true) {
  KeyValue r;
  r.key = std::move(key);
  r.value = std::move(value);
  r.enabled = enabled;
  return r;
}

// Keeps order and duplicates but drops the enabled flag and description, so tests that care about
// those check them separately.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<KeyValue> &rows) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(rows.size());
  for (const auto &r : rows)
    out.emplace_back(r.key, r.value);
  return out;
}

TEST(RequestUrl, QueryRowsFromUrl) {
  using P = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string_view url;
    std::string_view base;
    P params;
  };
  const Case cases[] = {
      {"https://Example.COM:443/a b?x=1&y=%41+b#frag",
       "https://example.com/a%20b",
       {{"x", "1"}, {"y", "A b"}}},
      {"example.com/p?q", "http://example.com/p", {{"q", ""}}},
      {"{{baseUrl}}/users?x=1#top", "{{baseUrl}}/users", {{"x", "1#top"}}},
      {"{{baseUrl}}/users", "{{baseUrl}}/users", {}},
      {"http://h/?a&&b=", "http://h/", {{"a", ""}, {"b", ""}}},
      {"http://h:bad/p?z=1#f", "http://h:bad/p", {{"z", "1"}}},
      {"http://h/p?x=1&x=2", "http://h/p", {{"x", "1"}, {"x", "2"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.url));
    const auto out = query_params_from_url(c.url);
    EXPECT_EQ(out.base, c.base);
    EXPECT_EQ(pairs(out.params), c.params);
    for (const auto &r : out.params)
      EXPECT_TRUE(r.enabled && r.description.empty());
  }
}

// Emptiness is judged on the decoded key without trimming: "=lost" is dropped, while "%20" decodes
// to a single space and stays. A "+" in a value becomes a space.
TEST(RequestUrl, QueryPairsOfCurlAndSnippetsDropEmptyKeys) {
  const auto rows = parse_query_pairs("a=1&&b&c=x+y%21&=lost&%20=kept");
  EXPECT_EQ(pairs(rows), (std::vector<std::pair<std::string, std::string>>{
                             {"a", "1"}, {"b", ""}, {"c", "x y!"}, {" ", "kept"}}));
  for (const auto &r : rows)
    EXPECT_TRUE(r.enabled && r.description.empty());
}

// A URL with its query rows, whether they are encoded, and the URL the join gives.
struct QueryCase {
  std::string_view url;
  std::vector<KeyValue> params;
  bool encode;
  std::string_view expected;
};

// The join is passed as a plain function pointer so both URL builders can share these checks.
void expect_joined(std::span<const QueryCase> cases, std::string (*join)(const RequestState &)) {
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.url));
    RequestState r;
    r.url = c.url;
    r.params = c.params;
    r.settings.encode_url = c.encode;
    EXPECT_EQ(join(r), c.expected);
  }
}

TEST(RequestUrl, UrlWithQuery) {
  // One enabled row is enough to replace the URL's own query and fragment; with none enabled,
  // "?x=9" survives. With encoding off, values go in raw and an empty one loses its "=". A key of
  // spaces is skipped, but " k " keeps its spaces as "+k+". The scheme is added when rows are
  // joined, not when the URL is merely trimmed.
  const QueryCase cases[] = {
      {"https://h/p?x=9#f", {row("a", "1"), row("b", "2", false)}, true, "https://h/p?a=1"},
      {"https://h/p?x=9", {row("b", "2", false)}, true, "https://h/p?x=9"},
      {"https://h/p", {row("q", "a b")}, true, "https://h/p?q=a+b"},
      {"https://h/p", {row("q", "a b")}, false, "https://h/p?q=a b"},
      {"https://h/p", {row("q", "")}, true, "https://h/p?q="},
      {"https://h/p", {row("q", "")}, false, "https://h/p?q"},
      {"  h.example/x  ", {row("k", "\u00e9&=")}, true, "http://h.example/x?k=%C3%A9%26%3D"},
      {"  h.example/x  ", {}, true, "h.example/x"},
      {"https://h/p", {row("   ", "v"), row(" k ", "v")}, true, "https://h/p?+k+=v"},
  };
  expect_joined(cases, request_url_with_query);
}

// An edit of the query rows rewrites the URL field as written: only the pair that changed is
// encoded again, and a {{variable}} stays one.
TEST(RequestUrl, UrlAfterQueryRowsEdit) {
  // In the second join an empty row list clears the query, where the first would keep it, and a
  // missing scheme is not filled in. "f=a eq '1'" stays unencoded although encoding is on, because
  // its row still matches the text, while the new "x y" becomes "x+y". Disabling a row removes its
  // pair and separator: "?a=1&b=2" becomes "?b=2".
  const QueryCase cases[] = {
      {"https://h/a/{{id}}/v?country={{country}}",
       {row("country", "{{country}}2")},
       true,
       "https://h/a/{{id}}/v?country={{country}}2"},
      {"{{base}}/p?$select=Group", {row("$select", "Group2")}, true, "{{base}}/p?$select=Group2"},
      {"https://h/p?$top=&f=a eq '1'",
       {row("$top", ""), row("f", "a eq '1'"), row("n", "x y")},
       true,
       "https://h/p?$top=&f=a eq '1'&n=x+y"},
      {"https://h/p?flag&a=1", {row("flag", ""), row("a", "12")}, true, "https://h/p?flag&a=12"},
      {"https://h/p?a=1", {row("a", "1"), row("b", "{{v}} w")}, true, "https://h/p?a=1&b={{v}}+w"},
      {"https://h/p?a=1", {row("a", "1 2")}, false, "https://h/p?a=1 2"},
      {"https://h/p?a=1&b=2", {row("a", "1", false), row("b", "2")}, true, "https://h/p?b=2"},
      {"h.example/x?a=1", {}, true, "h.example/x"},
      {"https://h/p#f", {row("a", "1")}, true, "https://h/p?a=1"},
      // The separators stay as written: only the edited value changes.
      {"https://h/p?a=1&&b=2", {row("a", "1"), row("b", "3")}, true, "https://h/p?a=1&&b=3"},
      {"https://h/p?&a=1&b=2&", {row("a", "4"), row("b", "2")}, true, "https://h/p?&a=4&b=2&"},
      {"https://h/p?a=1&&b=2",
       {row("a", "1"), row("b", "2"), row("c", "3")},
       true,
       "https://h/p?a=1&&b=2&c=3"},
  };
  expect_joined(cases, url_after_query_rows_edit);
}

// Rows are matched to the URL by name. "id" appears twice but gets one row, "gone" is dropped for
// not being in the path, and ":q" is ignored because it stands in the query.
TEST(RequestUrl, PathParameterRowsFollowTheUrl) {
  const std::vector<KeyValue> existing = {row("id", "7", false), row("gone", "x")};
  const auto rows = sync_path_params("/users/:id/posts/:postId/:id?x=:q", existing);
  ASSERT_EQ(rows.size(), 2u);
  // The whole row is compared, so a kept parameter must retain its value and its disabled state.
  EXPECT_EQ(rows[0], existing[0]);
  EXPECT_EQ(rows[1].key, "postId");
  EXPECT_TRUE(rows[1].enabled && rows[1].value.empty());
  // A name has to fill its segment after the colon and consist of accepted characters: ".json", an
  // empty name and a colon in mid-segment each rule a segment out.
  EXPECT_EQ(path_param_names("/a/:x.json/:/b:c/:ok-1_2"), std::vector<std::string>{"ok-1_2"});
}

TEST(RequestUrl, PathParametersSubstituted) {
  struct Case {
    std::string_view url;
    std::vector<KeyValue> rows;
    std::string_view expected;
  };
  // A disabled row leaves ":id" in place, and a blank value is passed over for the next row of
  // that name, so "   " then " 9 " gives 9. An existing %20 is not encoded a second time. Doubled
  // slashes are kept, and with no rows so are the outer spaces.
  const Case cases[] = {
      {"/users/:id?from=:id", {row("id", "42")}, "/users/42?from=:id"},
      {"/users/:id", {row("id", "42", false)}, "/users/:id"},
      {"/users/:id", {row("id", "   "), row("id", " 9 ")}, "/users/9"},
      {" /users/:id ", {}, " /users/:id "},
      {"//a//:id/", {row("id", "x")}, "//a//x/"},
      // A value cannot add segments, a query or a fragment.
      {"/files/:name#top", {row("name", "a/b?c#d e\\f")}, "/files/a%2Fb%3Fc%23d%20e%5Cf#top"},
      {"/files/:name", {row("name", "already%20encoded")}, "/files/already%20encoded"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.url));
    EXPECT_EQ(apply_path_params(c.url, c.rows), c.expected);
  }
}

TEST(RequestUrl, EnabledRowsSkipBlankKeys) {
  RequestState r;
  // U+3000 is the ideographic space: it counts as blank like the ASCII one, so of four rows just
  // "A" is both enabled and named.
  r.headers = {row("   ", "x"), row("A", "1"), row("B", "2", false), row("\u3000", "y")};
  const auto headers = enabled_headers(r);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0]->key, "A");
}

} // namespace
