// Real collections kept in git by their authors: opening one, restarting and saving everything
// writes none of its files; one edited URL saved writes that one file and keeps its mode.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/window_shell_services.h"
#include "domain/opencollection/request_write.h"
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/storage/linked_lookup.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string &command) {
  auto [status, out] = support::run_command(command + " 2>&1");
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

std::string git(const fs::path &folder, const std::string &args) {
  return run("git -C '" + folder.string() + "' -c user.name=t -c user.email=t@example.com " + args);
}

// Every file but git's own: its mode, its modification time and its bytes.
using FileState = std::tuple<unsigned, std::int64_t, std::string>;
std::map<std::string, FileState> files_of(const fs::path &folder) {
  std::map<std::string, FileState> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    out[fs::relative(it->path(), folder).string()] = {
        st.st_mode & 07777, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
        support::read_text_file(it->path())};
  }
  return out;
}

std::vector<std::string> fixture_collections() {
  std::vector<std::string> out;
  for (const auto &entry :
       fs::directory_iterator(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection"))
    if (entry.is_directory())
      out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FixtureCollectionSaves, OpeningRestartingAndSavingWriteNothingAndAnEditWritesOneFile) {
  const auto names = fixture_collections();
  ASSERT_GE(names.size(), 6u);
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    testing::StartedWindow w;
    const fs::path folder = w.copy_of_fixture(name);
    git(folder, "init -q");
    git(folder, "add -A");
    git(folder, "commit -q -m fixture");
    const auto committed = files_of(folder);

    w.open(folder);
    w.flush();
    ASSERT_NE(testing::linked_at(w.app(), folder), nullptr);
    EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "");
    EXPECT_EQ(files_of(folder), committed);

    // Restarted and opened again, then everything saved.
    w.stop();
    w.start();
    ASSERT_NE(testing::linked_at(w.app(), folder), nullptr);
    w.open(folder);
    EXPECT_TRUE(w.window().keystrokes("ctrl-shift-s"));
    w.settle();
    w.app().services.storage->save_profile_tree(w.app());
    w.flush();
    EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "");
    EXPECT_EQ(files_of(folder), committed);

    // Every file's time moved after the read, as another tool or a disk keeping coarser times
    // leaves it: the save below writes one file, and every other keeps its time and bytes.
    const auto moved = fs::file_time_type::clock::now() - std::chrono::hours(3) +
                       std::chrono::nanoseconds(123'456'789);
    for (const auto &[path, state] : committed)
      fs::last_write_time(folder / path, moved);
    const auto before_edit = files_of(folder);

    // One URL edited and saved as the window saves a tab.
    const LibraryCollection *c = testing::linked_at(w.app(), folder);
    ASSERT_NE(c, nullptr);
    const RequestItem *item =
        testing::find_request(c->items, [](const RequestItem &) { return true; });
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->id.starts_with("oc-"));
    const std::string file = item->id.substr(3);
    testing::save_in_tab(w.app(), *c, *item, "request-tab-900",
                         [](RequestState &r) { r.url = "http://127.0.0.1:9/edited"; });
    w.flush();
    EXPECT_EQ(git(folder, "status -z --porcelain --untracked-files=all"),
              " M " + file + std::string(1, '\0'));
    // A file whose rows said another query than its URL was read as the URL says, and its
    // rows are written as read: the row that differed is the second line.
    QueryRowsAgainstUrl query = QueryRowsAgainstUrl::agree;
    (void)opencollection::decode_existing_request(std::get<2>(committed.at(file)), AuthState{}, "r",
                                                  ScriptSyntax::scrivel, &query);
    std::string numstat = query == QueryRowsAgainstUrl::taken ? "2\t2\t" : "1\t1\t";
    numstat += file;
    numstat += '\0';
    EXPECT_EQ(git(folder, "diff -z --numstat"), numstat);
    const auto now = files_of(folder);
    ASSERT_TRUE(now.contains(file));
    for (const auto &[path, state] : before_edit) {
      if (path != file) {
        EXPECT_EQ(now.at(path), state) << path;
      }
    }
    EXPECT_EQ(std::get<0>(now.at(file)), std::get<0>(committed.at(file)));
    EXPECT_NE(std::get<2>(now.at(file)).find("http://127.0.0.1:9/edited"), std::string::npos);
  }
}

} // namespace
} // namespace selvor
