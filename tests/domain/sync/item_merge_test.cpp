/*
 * Checks the three-way merge of flat request lists and of the synced profile made from them.
 * merge_item_lists decides which items survive and in what order, merge_item settles a single
 * request and keeps local secrets, and merge_synced_profiles adds sorting and the profile's own
 * fields. The expected values are compact "id=url" texts, so the URL stands for the content of an
 * item.
 */
#include "domain/sync/item_merge.h"
#include "domain/sync/synced_profile.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

RequestItem item(std::string id, std::string url, std::uint64_t at = 100) {
  RequestItem r;
  r.id = std::move(id);
  r.request.url = std::move(url);
  r.saved_at_ms = at;
  return r;
}

// "id=url" of each item, for compact expectations.
std::vector<std::string> shown(const std::vector<RequestItem> &items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto &i : items)
    out.push_back(i.id + "=" + i.request.url);
  return out;
}

// The base decides first, the stamps only after it. If one side still equals the base, the other
// side's edit or deletion wins, even with an older stamp: 1 beats 100 in "changed only there".
// Stamps count when both sides changed an item or there is no base, and equal stamps keep the
// local item.
TEST(ItemMerge, ListsFollowDeletionsAndEditsOfBothSides) {
  // Local items keep their order and pulled-only ones follow. An id repeated in the pulled list
  // keeps its first position but takes the later content, so p, q, p gives "p=second" before
  // "q=q".
  struct Case {
    std::string name;
    std::vector<RequestItem> local, pulled, base;
    std::vector<std::string> merged;
  } cases[] = {
      {"no base: local kept, pulled-only appended, later stamp wins",
       {item("a", "a1", 100), item("b", "b1", 100), item("c", "c1", 300)},
       {item("d", "d1"), item("b", "b2", 200), item("c", "c2", 200)},
       {},
       {"a=a1", "b=b2", "c=c1", "d=d1"}},
      {"equal stamps keep this machine's",
       {item("a", "mine", 5)},
       {item("a", "theirs", 5)},
       {},
       {"a=mine"}},
      {"deleted there, unchanged here: gone", {item("a", "a")}, {}, {item("a", "a")}, {}},
      {"deleted there, changed here: kept",
       {item("a", "edited")},
       {},
       {item("a", "a")},
       {"a=edited"}},
      {"deleted here, unchanged there: stays gone", {}, {item("a", "a")}, {item("a", "a")}, {}},
      {"deleted here, changed there: back after the local ones",
       {item("x", "x")},
       {item("a", "edited"), item("x", "x")},
       {item("a", "a"), item("x", "x")},
       {"x=x", "a=edited"}},
      {"changed only there wins even when older",
       {item("a", "a", 100)},
       {item("a", "theirs", 1)},
       {item("a", "a", 100)},
       {"a=theirs"}},
      {"changed only here stays",
       {item("a", "mine", 1)},
       {item("a", "a", 100)},
       {item("a", "a", 100)},
       {"a=mine"}},
      {"changed on both: the later wins",
       {item("a", "mine", 300), item("b", "mine", 100)},
       {item("a", "theirs", 200), item("b", "theirs", 200)},
       {item("a", "a", 1), item("b", "b", 1)},
       {"a=mine", "b=theirs"}},
      {"a repeated pulled id: the later item at the first one's place",
       {item("x", "x")},
       {item("p", "first"), item("q", "q"), item("p", "second")},
       {},
       {"x=x", "p=second", "q=q"}},
      {"ids are compared byte for byte",
       {item("A", "upper")},
       {item("a", "lower")},
       {},
       {"A=upper", "a=lower"}},
  };
  // Swapping local and pulled would still compile, but ties and the order of the result would turn
  // round.
  for (const auto &c : cases)
    EXPECT_EQ(shown(merge_item_lists(c.local, c.pulled, c.base)), c.merged) << c.name;
}

TEST(ItemMerge, APulledWinnerKeepsThisMachinesSecrets) {
  // Stamp 1 against 2 and no base: the pulled item wins, and what is left of this one is what the
  // merge carries over on purpose.
  RequestItem mine = item("a", "old", 1);
  mine.response_id = "resp-1";
  mine.request.auth.password = "local-pass";
  mine.request.auth.edgegrid_client_secret = "eg";
  mine.request.auth.oauth2.token.access_token = "tok";
  mine.request.auth.oauth2.token.refresh_token = "refresh";
  // The first name differs from the pulled one only in case and must still match it. The second is
  // not a secret name, so its local value must not fill the pulled blank.
  mine.request.headers = {{"authorization", "Bearer local", "", true},
                          {"X-Other", "kept-here", "", true}};
  RequestItem theirs = item("a", "new", 2);
  // A secret that the pulled item does have is kept; only missing ones are filled from the local
  // item.
  theirs.request.auth.token = "their-token";
  theirs.request.auth.oauth2.token.access_token = "  \t";
  theirs.request.headers = {{"Authorization", "", "", true}, {"X-Other", "", "", true}};

  // The null pointer means there is no common base, which leaves the choice to the stamps.
  const RequestItem won = merge_item(mine, theirs, nullptr);
  EXPECT_EQ(won.request.url, "new");
  EXPECT_EQ(won.response_id, "resp-1");
  EXPECT_EQ(won.request.auth.password, "local-pass");
  EXPECT_EQ(won.request.auth.edgegrid_client_secret, "eg");
  EXPECT_EQ(won.request.auth.token, "their-token");
  EXPECT_EQ(won.request.auth.oauth2.token.refresh_token, "refresh");
  EXPECT_EQ(won.request.headers[0].value, "Bearer local");
  EXPECT_EQ(won.request.headers[1].value, "");
}

TEST(ItemMerge, SecretHeaderNamesAreTrimmedAndCaseBlind) {
  // The no-break space before "cookie" shows that trimming goes beyond ASCII blanks. The whole
  // name has to match: "x-api-keys" is not secret although it begins with "x-api-key".
  struct Case {
    std::string name;
    bool secret;
  } cases[] = {
      {" Set-Cookie ", true},  {"X-API-KEY", true}, {"\u00a0cookie", true},
      {"x-api-keys", false},   {"", false},         {"   ", false},
      {"Content-Type", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_secret_header_name(c.name), c.secret) << c.name;
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

TEST(SyncedProfileMerge, HistoryComesNewestFirstAndFavoritesInMergeOrder) {
  SyncedProfile local{
      {item("h1", "u", 10), item("h2", "u", 30)}, {item("f1", "u"), item("f2", "u")}, {}, 50, 1};
  SyncedProfile pulled{{item("h3", "u", 20), item("h4", "u", 30)}, {item("f3", "u")}, {}, 40, 1};
  SyncedProfile base;
  // Higher than both sides' values, so it would show up in the result if the base were counted;
  // 50, the larger of 50 and 40, is expected. The base lists are empty, so no item is taken for
  // deleted.
  base.updated_at = 99;
  const SyncedProfile merged = merge_synced_profiles(local, pulled, base);
  // The merge gives h1, h2, h3, h4 with stamps 10, 30, 20, 30. Sorting by stamp, newest first,
  // must be stable to keep h2 ahead of h4.
  EXPECT_EQ(shown(merged.history), (std::vector<std::string>{"h2=u", "h4=u", "h3=u",
                                                             "h1=u"})); // equal stamps: merge order
  EXPECT_EQ(shown(merged.favorites), (std::vector<std::string>{"f1=u", "f2=u", "f3=u"}));
  EXPECT_EQ(merged.updated_at, 50u);
  EXPECT_EQ(merged.version, 1u);
}

} // namespace
} // namespace selvor
