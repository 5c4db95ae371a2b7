/*
 * Checks where a tab's edits go when it is saved, and when nothing may be written. The helpers
 * build a small library and a tab that refers to it by collection id and request id;
 * write_tab_into_saved_request then changes the library in place and reports an outcome.
 */
#include "shell/save_to_collection.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

// The request sits inside a folder, so a save has to search below the top level to find it.
LibraryCollection linked(std::string id, std::string request_id, std::string url) {
  LibraryCollection c;
  c.id = std::move(id);
  c.linked_path = "/collections/" + c.id;
  FolderNode folder;
  folder.id = "f1";
  RequestItem item;
  item.id = std::move(request_id);
  item.request.url = std::move(url);
  folder.children.push_back(item);
  c.items.push_back(folder);
  return c;
}

// The URL differs from those stored by the tests, so a write into the wrong place shows up.
RequestTab tab_of(std::optional<std::string> collection, std::optional<std::string> request) {
  RequestTab t;
  t.id = "request-tab-1";
  t.collection_id = std::move(collection);
  t.saved_request_id = std::move(request);
  t.request.url = "https://edited";
  return t;
}

// Follows the fixed shape built by linked(); std::get throws if an item is of another kind.
std::string url_in(const LibraryCollection &c) {
  return std::get<RequestItem>(std::get<FolderNode>(c.items[0]).children[0]).request.url;
}

TEST(SaveToCollection, WritesOnlyIntoTheTabsOwnLinkedCollection) {
  // Two linked collections hold a request of the same id (a copied folder).
  std::vector<LibraryCollection> library{linked("a", "r1", "https://a"),
                                         linked("b", "r1", "https://b")};
  // Matching on the request id alone would stop at collection "a", which comes first.
  EXPECT_EQ(write_tab_into_saved_request(library, tab_of("b", "r1")), SaveOutcome::written);
  EXPECT_EQ(url_in(library[0]), "https://a");
  EXPECT_EQ(url_in(library[1]), "https://edited");
}

TEST(SaveToCollection, NothingToSaveOrRefused) {
  auto profile_only = linked("p", "r1", "https://p");
  profile_only.linked_path.clear();
  auto unread = linked("u", "r1", "https://u");
  // The ids match and the path is set, so header_only alone turns this save into a refusal.
  unread.header_only = true;
  std::vector<LibraryCollection> library{linked("a", "r1", "https://a"), profile_only, unread};
  struct Case {
    const char *name;
    RequestTab tab;
    SaveOutcome outcome;
  };
  const Case cases[] = {
      {"never saved", tab_of(std::nullopt, std::nullopt), SaveOutcome::nothing_to_save},
      {"no collection", tab_of(std::nullopt, "r1"), SaveOutcome::nothing_to_save},
      {"collection gone", tab_of("zz", "r1"), SaveOutcome::nothing_to_save},
      {"request deleted meanwhile", tab_of("a", "r9"), SaveOutcome::nothing_to_save},
      {"stored only in the profile", tab_of("p", "r1"), SaveOutcome::nothing_to_save},
      {"folder not read yet", tab_of("u", "r1"), SaveOutcome::refused},
  };
  for (const auto &c : cases) {
    // A fresh copy per case keeps one case's write from hiding in the next comparison.
    auto copy = library;
    EXPECT_EQ(write_tab_into_saved_request(copy, c.tab), c.outcome) << c.name;
    EXPECT_EQ(copy, library) << c.name;
  }
}

} // namespace
} // namespace selvor::shell
