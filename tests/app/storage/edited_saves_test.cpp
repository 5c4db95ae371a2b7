// A save after an edit rewrites the files the edit touched and nothing else: every other file of
// the data folder keeps its inode, bytes and mode.
#include "app/storage/storage_writer.h"

#include "domain/persistence/data_layout.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace selvor;
using namespace selvor::storage;
namespace fs = std::filesystem;

// The inode shows a rewrite that the bytes cannot: a file replaced by a new one with equal content
// still gets another inode.
struct FileState {
  std::uint64_t inode = 0;
  unsigned mode = 0;
  std::string bytes;
};

// Every file below the data folder by its path relative to it.
std::map<std::string, FileState> files_of(const fs::path &root) {
  std::map<std::string, FileState> out;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    // The mask keeps the permission bits and drops the file type, so a mode compares directly with
    // a value such as 0640.
    out[fs::relative(entry.path(), root).string()] = {static_cast<std::uint64_t>(st.st_ino),
                                                      static_cast<unsigned>(st.st_mode & 07777),
                                                      support::read_text_file(entry.path())};
  }
  return out;
}

// What a save did to the folder, each path by its last two components ("folder/file.yml").
struct Changes {
  // Being sets, these are sorted and hold a shortened path once, even if two files share their
  // last two components.
  std::set<std::string> replaced, added, removed;
  bool operator==(const Changes &) const = default;
};

// "x/a--fa/b--fb/b1--rb1.yml" becomes "b--fb/b1--rb1.yml", so the cases need not spell out the
// folders above.
std::string tail(const std::string &relative) {
  const fs::path p(relative);
  return (p.parent_path().filename() / p.filename()).string();
}

// A path in both snapshots counts as replaced when its inode, bytes or mode differ. A renamed file
// therefore shows as one removed and one added, not as replaced.
Changes changes(const std::map<std::string, FileState> &before,
                const std::map<std::string, FileState> &after) {
  Changes out;
  for (const auto &[path, state] : after) {
    auto at = before.find(path);
    if (at == before.end())
      out.added.insert(tail(path));
    else if (at->second.inode != state.inode || at->second.bytes != state.bytes ||
             at->second.mode != state.mode)
      out.replaced.insert(tail(path));
  }
  for (const auto &[path, state] : before)
    if (!after.contains(path))
      out.removed.insert(tail(path));
  return out;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Changes. The address of each set picks its label.
void PrintTo(const Changes &c, std::ostream *os) {
  for (const auto *set : {&c.replaced, &c.added, &c.removed}) {
    *os << (set == &c.replaced ? "replaced:" : set == &c.added ? " added:" : " removed:");
    for (const auto &p : *set)
      *os << ' ' << p;
  }
}

RequestItem request(std::string id, std::string name, std::int64_t order) {
  RequestItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.order = order;
  // Built from the name once, here: a later rename leaves the url as it was.
  item.request.url = "http://127.0.0.1/" + item.name;
  return item;
}

FolderNode folder(std::string id, std::string name, std::int64_t order,
                  std::vector<CollectionNode> children) {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.order = order;
  f.children = std::move(children);
  return f;
}

// A collection of the profile: a request at its root, folder A holding two requests and folder
// B, folder C holding one. The request "a1" carries a credential header.
LibraryCollection collection() {
  LibraryCollection c;
  // A fixed id, so each call of collection() describes the same collection and a test can save the
  // original again over an edited one.
  c.id = "0190a000-0000-7000-8000-000000000042";
  c.name = "Shop";
  c.order = 1000;
  RequestItem a1 = request("ra1", "a1", 1000);
  a1.request.headers.push_back({"Authorization", "Bearer tok-0042", "", true});
  c.items.push_back(request("r0", "r0", 1000));
  // Positions as node() takes them: {1} is A, {1, 2} is B inside A, and {2} is C.
  c.items.push_back(folder(
      "fa", "A", 2000,
      {a1, request("ra2", "a2", 2000), folder("fb", "B", 3000, {request("rb1", "b1", 1000)})}));
  c.items.push_back(folder("fc", "C", 3000, {request("rc1", "c1", 1000)}));
  return c;
}

// Follows child positions down from the root and returns the folder at the last one. The list
// needs at least one position and each must be a folder, or std::get throws. The reference points
// into the collection and does not outlive a change to the list that holds the folder.
FolderNode &node(LibraryCollection &c, std::initializer_list<std::size_t> at) {
  std::vector<CollectionNode> *items = &c.items;
  FolderNode *f = nullptr;
  for (auto i : at) {
    f = &std::get<FolderNode>((*items)[i]);
    items = &f->children;
  }
  return *f;
}

RequestItem &item(FolderNode &f, std::size_t i) { return std::get<RequestItem>(f.children[i]); }

// Holds a copy of the collection, so edits a test makes afterwards do not reach a snapshot already
// taken.
persistence::ProfileTreeSnapshot snapshot_of(const LibraryCollection &c) {
  persistence::ProfileTreeSnapshot s;
  s.collections.push_back(c);
  return s;
}

// The directory is declared before the writer, so it is destroyed after it. The handler keeps this
// object's address, so a Saver must stay where it was built. The error field follows the latest
// outcome, and a good save clears an earlier failure.
struct Saver {
  support::TempDir dir;
  StorageWriter writer;
  std::optional<std::string> error;
  Saver() {
    writer.set_outcome_handler([this](const StorageOutcome &o) { error = o.error; });
  }
  void save(const LibraryCollection &c) {
    writer.queue_profile_tree(dir.path(), snapshot_of(c), {});
    // The tests read the error and the files straight after save(), so they rely on the flush to
    // finish the queued save first.
    writer.flush();
  }
};

// The expected sets are listed in the order replaced, added, removed.
struct EditCase {
  const char *name;
  std::function<void(LibraryCollection &)> edit;
  Changes expected;
};

TEST(EditedSaves, AnEditRewritesOnlyTheFilesItTouched) {
  const EditCase cases[] = {
      {"a request in a nested folder",
       [](LibraryCollection &c) {
         item(node(c, {1, 2}), 0).request.url += "?page=2";
       },
       {{"b--fb/b1--rb1.yml"}, {}, {}}},
      {"a request at the root",
       [](LibraryCollection &c) { std::get<RequestItem>(c.items[0]).request.method = "POST"; },
       {{".selvor/r0--r0.yml"}, {}, {}}},
      {"a rename",
       [](LibraryCollection &c) { item(node(c, {1}), 1).name = "a2 renamed"; },
       {{}, {"a--fa/a2-renamed--ra2.yml"}, {"a--fa/a2--ra2.yml"}}},
      {"a folder's own fields",
       [](LibraryCollection &c) {
         EnvVar row;
         row.key = "v";
         row.value = "1";
         node(c, {2}).variables.push_back(row);
       },
       {{"c--fc/folder.yml"}, {}, {}}},
      {"a request moved to another folder",
       [](LibraryCollection &c) {
         // A copy, not a reference: the next lines clear the list that holds the original.
         auto moved = item(node(c, {2}), 0);
         // After A's own children, whose orders run from 1000 to 3000.
         moved.order = 4000;
         node(c, {2}).children.clear();
         node(c, {1}).children.push_back(moved);
       },
       {{}, {"a--fa/c1--rc1.yml"}, {"c--fc/c1--rc1.yml"}}},
      {"a folder moved into another",
       [](LibraryCollection &c) {
         // Copied before B is taken off the end of A. Its files keep their last two path
         // components under C, so the same names are expected both as added and as removed.
         auto moved = node(c, {1, 2});
         node(c, {1}).children.pop_back();
         node(c, {2}).children.push_back(moved);
       },
       {{}, {"b--fb/folder.yml", "b--fb/b1--rb1.yml"}, {"b--fb/folder.yml", "b--fb/b1--rb1.yml"}}},
      {"a request deleted",
       [](LibraryCollection &c) { node(c, {1}).children.erase(node(c, {1}).children.begin() + 1); },
       {{}, {}, {"a--fa/a2--ra2.yml"}}},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    // A new folder and writer for each case, so nothing one edit wrote or remembered reaches the
    // next.
    Saver saver;
    LibraryCollection c = collection();
    saver.save(c);
    ASSERT_FALSE(saver.error) << *saver.error;
    // A second save of the same library writes nothing at all.
    auto first = files_of(saver.dir.path());
    // Comparing inodes makes this strict: even a rewrite with the same bytes would show as
    // replaced.
    saver.save(c);
    EXPECT_EQ(changes(first, files_of(saver.dir.path())), Changes{});
    // A file the user made readable to the group stays so: nothing rewrites it.
    std::string untouched;
    // Picks the root request's file unless the case itself edits that request; then the path stays
    // empty and the mode checks are skipped.
    for (const auto &[path, state] : first)
      if (path.ends_with("r0--r0.yml") && !test.expected.replaced.contains(".selvor/r0--r0.yml"))
        untouched = path;
    if (!untouched.empty()) {
      fs::permissions(saver.dir.path() / untouched, fs::perms(0640));
      // Taken again because the new mode would otherwise show up as a change made by the edit.
      first = files_of(saver.dir.path());
    }

    test.edit(c);
    saver.save(c);
    ASSERT_FALSE(saver.error) << *saver.error;
    const auto edited = files_of(saver.dir.path());
    const Changes found = changes(first, edited);
    EXPECT_EQ(changes(first, edited), test.expected);
    if (!untouched.empty()) {
      EXPECT_EQ(edited.at(untouched).mode, 0640u);
    }

    // Saving the original library again brings back the bytes the first save wrote.
    saver.save(collection());
    ASSERT_FALSE(saver.error) << *saver.error;
    const auto undone = files_of(saver.dir.path());
    ASSERT_EQ(undone.size(), first.size());
    // Equal counts and each first path present mean no file is left over from the edit. Only the
    // bytes are compared, as a file written again has another inode.
    for (const auto &[path, state] : first) {
      ASSERT_TRUE(undone.contains(path)) << path;
      EXPECT_EQ(undone.at(path).bytes, state.bytes) << path;
    }
  }
}

TEST(EditedSaves, UnchangedRequestsKeepTheirSecretsInTheOverlay) {
  Saver saver;
  LibraryCollection c = collection();
  saver.save(c);
  // The edit is in C, while the credential header belongs to a1 in A, so the second save deals
  // with a changed request that has no secret.
  item(node(c, {2}), 0).request.url += "?edited";
  saver.save(c);
  ASSERT_FALSE(saver.error) << *saver.error;
  const auto files = files_of(saver.dir.path());
  // Made relative to the data folder to match the keys of files_of.
  const std::string overlay =
      fs::relative(persistence::request_secrets_overlay_path(saver.dir.path()), saver.dir.path())
          .string();
  ASSERT_TRUE(files.contains(overlay));
  // The header of the unedited a1 must survive the second save, which would lose it if the overlay
  // were built from changed requests alone.
  EXPECT_NE(files.at(overlay).bytes.find("Bearer tok-0042"), std::string::npos);
  // The token may appear in the overlay and in no other file of the data folder.
  for (const auto &[path, state] : files)
    if (path != overlay) {
      EXPECT_EQ(state.bytes.find("tok-0042"), std::string::npos) << path;
    }
}

// A save that fails leaves nothing taken as written: the next one writes the edit.
TEST(EditedSaves, AnEditWhoseSaveFailedIsWrittenByTheNext) {
  Saver saver;
  LibraryCollection c = collection();
  saver.save(c);
  fs::path b1;
  // Found by the end of its path, as the folders above it are not fixed here.
  for (const auto &[path, state] : files_of(saver.dir.path()))
    if (path.ends_with("b1--rb1.yml"))
      b1 = saver.dir.path() / path;
  ASSERT_FALSE(b1.empty());
  // A folder where the file must go: the rename over it fails.
  fs::remove(b1);
  // The inner folder keeps the obstacle from being empty, so it cannot be replaced or removed as
  // an empty folder could.
  fs::create_directories(b1 / "in-the-way");
  item(node(c, {1, 2}), 0).request.url += "?edited";
  saver.save(c);
  ASSERT_TRUE(saver.error);
  fs::remove_all(b1);
  // The same library as in the failed save, with no further edit to prompt the write.
  saver.save(c);
  ASSERT_FALSE(saver.error) << *saver.error;
  ASSERT_TRUE(fs::is_regular_file(b1));
  EXPECT_NE(support::read_text_file(b1).find("?edited"), std::string::npos);
}

} // namespace
