// The folders the program keeps a user's collections in (a new collection's, an import's) hold
// the requests' order themselves: a request saved at the top and one moved down come back in
// the order the sidebar showed them, after a restart, not in file-name order.
#include "app/new_collection.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/sidebar/tree_edits.h"
#include "shell/tabs.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> urls_of(const SelvorApp &app, const std::string &collection_id) {
  std::vector<std::string> out;
  for (const auto &c : app.collections())
    if (c.id == collection_id)
      for (const auto &node : c.items)
        if (const auto *r = std::get_if<RequestItem>(&node))
          out.push_back(r->request.url);
  return out;
}

TEST(OwnFolderOrder, RequestsComeBackInTheOrderTheSidebarShowedAfterARestart) {
  testing::StartedWindow w;
  SelvorApp &app = w.app();
  const std::string id = new_collection(app);
  w.settle();
  const auto c = std::ranges::find(app.collections(), id, &LibraryCollection::id);
  ASSERT_NE(c, app.collections().end());
  ASSERT_EQ(fs::path(c->linked_path).parent_path().filename(), "linked-collections")
      << c->linked_path;
  // Saved at the top one after the other, each a file of its own: c, b, a.
  for (const char *path : {"/a", "/b", "/c"}) {
    shell::active_request_tab_mut(app.shell)->request.url =
        std::string("http://127.0.0.1:9") + path;
    sidebar::add_request_to_collection(app, id, std::nullopt);
  }
  const std::vector<std::string> shown{"http://127.0.0.1:9/c", "http://127.0.0.1:9/b",
                                       "http://127.0.0.1:9/a"};
  EXPECT_EQ(urls_of(app, id), shown);
  const fs::path folder = c->linked_path;
  w.flush();

  w.stop();
  w.start();
  w.settle();
  EXPECT_EQ(urls_of(w.app(), id), shown);

  // The first moved to the end, as a move in the tree leaves it.
  for (auto &col : collections_mut(w.app()))
    if (col.id == id)
      std::rotate(col.items.begin(), col.items.begin() + 1, col.items.end());
  const std::vector<std::string> moved{shown[1], shown[2], shown[0]};
  ASSERT_EQ(urls_of(w.app(), id), moved);
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  // Only the moved places are written, each the `seq` line alone.
  for (const auto &[file, seq] :
       {std::pair{"get-b.yml", "1000"}, {"get-a.yml", "2000"}, {"get-c.yml", "3000"}})
    EXPECT_NE(support::read_text_file(folder / file).find(std::string("  seq: ") + seq + "\n"),
              std::string::npos)
        << file;
  w.stop();
  w.start();
  w.settle();
  EXPECT_EQ(urls_of(w.app(), id), moved);
}

} // namespace
} // namespace selvor
