#include "domain/sync/profile_combine.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

RequestItem combined_item(std::string id, std::string url, std::uint64_t at) {
  RequestItem r;
  r.id = std::move(id);
  r.request.url = std::move(url);
  r.saved_at_ms = at;
  return r;
}

std::vector<std::string> ids(const std::vector<RequestItem> &items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto &i : items)
    out.push_back(i.id);
  return out;
}

TEST(ProfileCombine, MachineValuesTakeNoPartInTheFingerprint) {
  const RequestItem plain = combined_item("a", "https://h/x", 1);
  auto with = [&](void (*edit)(RequestState &)) {
    RequestItem r = plain;
    edit(r.request);
    return r;
  };
  struct Case {
    std::string name;
    RequestItem other;
    bool same;
  } cases[] = {
      {"password", with([](RequestState &r) { r.auth.password = "pw"; }), true},
      {"oauth2 token", with([](RequestState &r) { r.auth.oauth2.token.access_token = "t"; }), true},
      {"absolute binary file", with([](RequestState &r) { r.binary_file = "/home/me/a.bin"; }),
       true},
      {"drive binary file", with([](RequestState &r) { r.binary_file = "C:\\a.bin"; }), true},
      {"relative binary file", with([](RequestState &r) { r.binary_file = "a.bin"; }), false},
      {"url", with([](RequestState &r) { r.url = "https://h/y"; }), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(shared_full_fingerprint(c.other) == shared_full_fingerprint(plain), c.same) << c.name;

  RequestItem a = plain, b = plain;
  a.request.headers = {{"Authorization", "Bearer one", "", true}};
  b.request.headers = {{"Authorization", "Bearer two", "", true}};
  EXPECT_EQ(shared_kv_fingerprint(a), shared_kv_fingerprint(b));
  a.request.settings.proxy_url = "http://user:secret@proxy:8080/";
  b.request.settings.proxy_url = "http://proxy:8080/";
  EXPECT_EQ(shared_kv_fingerprint(a), shared_kv_fingerprint(b));
}

TEST(ProfileCombine, NothingIsRemovedAndTheNewerCopyWins) {
  RequestItem mine = combined_item("h-mine", "https://h/same", 10);
  mine.request.auth.password = "local-pass";
  RequestItem theirs = combined_item("h-theirs", "https://h/same", 20);
  struct Case {
    std::string name;
    std::vector<RequestItem> current, incoming;
    std::vector<std::string> combined;
  } cases[] = {
      {"same content, newer incoming", {mine}, {theirs}, {"h-theirs"}},
      {"same content, equal stamps keep current",
       {mine},
       {combined_item("h-theirs", "https://h/same", 10)},
       {"h-mine"}},
      {"only on one side each",
       {combined_item("a", "https://h/a", 5)},
       {combined_item("b", "https://h/b", 7)},
       {"b", "a"}},
      {"two current copies: the later one is compared",
       {combined_item("c1", "https://h/same", 30), combined_item("c2", "https://h/same", 1)},
       {theirs},
       {"c1", "h-theirs"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ids(combine_item_lists(c.current, c.incoming, shared_full_fingerprint, true)),
              c.combined)
        << c.name;
  const auto won = combine_item_lists({mine}, {theirs}, shared_full_fingerprint, false);
  EXPECT_EQ(won[0].request.auth.password, "local-pass");
}

TEST(ProfileCombine, TreesPutRequestsFirstAndKeepThisMachinesFolders) {
  FolderNode mine_f;
  mine_f.id = "F";
  mine_f.name = "mine";
  mine_f.children = {combined_item("r1", "https://h/1", 1)};
  FolderNode their_f = mine_f;
  their_f.name = "theirs";
  their_f.children = {combined_item("r2", "https://h/2", 1)};
  const auto tree = combine_request_trees({mine_f, combined_item("top", "https://h/t", 1)},
                                          {their_f, combined_item("new", "https://h/n", 1)});
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(std::get<RequestItem>(tree[0]).id, "top");
  EXPECT_EQ(std::get<RequestItem>(tree[1]).id, "new");
  const auto &f = std::get<FolderNode>(tree[2]);
  EXPECT_EQ(f.name, "mine");
  ASSERT_EQ(f.children.size(), 2u);
}

} // namespace
} // namespace selvor
