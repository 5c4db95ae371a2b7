// A save after an edit rewrites the files the edit touched and nothing else: every other file of
// the data folder keeps its inode, bytes and mode.
#include "core/storage/storage_writer.h"

#include "core/storage/tree_read/workspace_reader.h"
#include "domain/persistence/data_layout.h"
#include "support/process.h"
#include "support/tree_lookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

using namespace selvor;
using namespace selvor::storage;
using selvor::testing::request_named;
namespace fs = std::filesystem;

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
    out[fs::relative(entry.path(), root).string()] = {static_cast<std::uint64_t>(st.st_ino),
                                                      static_cast<unsigned>(st.st_mode & 07777),
                                                      support::read_text_file(entry.path())};
  }
  return out;
}

// What a save did to the folder, each path by its last two components ("folder/file.yml").
struct Changes {
  std::set<std::string> replaced, added, removed;
  bool operator==(const Changes &) const = default;
};

std::string tail(const std::string &relative) {
  const fs::path p(relative);
  return (p.parent_path().filename() / p.filename()).string();
}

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
  c.id = "0190a000-0000-7000-8000-000000000042";
  c.name = "Shop";
  c.order = 1000;
  RequestItem a1 = request("ra1", "a1", 1000);
  a1.request.headers.push_back({"Authorization", "Bearer tok-0042", "", true});
  c.items.push_back(request("r0", "r0", 1000));
  c.items.push_back(folder(
      "fa", "A", 2000,
      {a1, request("ra2", "a2", 2000), folder("fb", "B", 3000, {request("rb1", "b1", 1000)})}));
  c.items.push_back(folder("fc", "C", 3000, {request("rc1", "c1", 1000)}));
  return c;
}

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

persistence::ProfileTreeSnapshot snapshot_of(const LibraryCollection &c) {
  persistence::ProfileTreeSnapshot s;
  s.collections.push_back(c);
  return s;
}

struct Saver {
  support::TempDir dir;
  StorageWriter writer;
  std::optional<std::string> error;
  Saver() {
    writer.set_outcome_handler([this](const StorageOutcome &o) { error = o.error; });
  }
  void save(const LibraryCollection &c) {
    writer.queue_profile_tree(dir.path(), snapshot_of(c), {});
    writer.flush();
  }
};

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
         auto moved = item(node(c, {2}), 0);
         moved.order = 4000;
         node(c, {2}).children.clear();
         node(c, {1}).children.push_back(moved);
       },
       {{}, {"a--fa/c1--rc1.yml"}, {"c--fc/c1--rc1.yml"}}},
      {"a folder moved into another",
       [](LibraryCollection &c) {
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
    Saver saver;
    LibraryCollection c = collection();
    saver.save(c);
    ASSERT_FALSE(saver.error) << *saver.error;
    // A second save of the same library writes nothing at all.
    auto first = files_of(saver.dir.path());
    saver.save(c);
    EXPECT_EQ(changes(first, files_of(saver.dir.path())), Changes{});
    // A file the user made readable to the group stays so: nothing rewrites it.
    std::string untouched;
    for (const auto &[path, state] : first)
      if (path.ends_with("r0--r0.yml") && !test.expected.replaced.contains(".selvor/r0--r0.yml"))
        untouched = path;
    if (!untouched.empty()) {
      fs::permissions(saver.dir.path() / untouched, fs::perms(0640));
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
  item(node(c, {2}), 0).request.url += "?edited";
  saver.save(c);
  ASSERT_FALSE(saver.error) << *saver.error;
  const auto files = files_of(saver.dir.path());
  const std::string overlay =
      fs::relative(persistence::request_secrets_overlay_path(saver.dir.path()), saver.dir.path())
          .string();
  ASSERT_TRUE(files.contains(overlay));
  EXPECT_NE(files.at(overlay).bytes.find("Bearer tok-0042"), std::string::npos);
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
  for (const auto &[path, state] : files_of(saver.dir.path()))
    if (path.ends_with("b1--rb1.yml"))
      b1 = saver.dir.path() / path;
  ASSERT_FALSE(b1.empty());
  // A folder where the file must go: the rename over it fails.
  fs::remove(b1);
  fs::create_directories(b1 / "in-the-way");
  item(node(c, {1, 2}), 0).request.url += "?edited";
  saver.save(c);
  ASSERT_TRUE(saver.error);
  fs::remove_all(b1);
  saver.save(c);
  ASSERT_FALSE(saver.error) << *saver.error;
  ASSERT_TRUE(fs::is_regular_file(b1));
  EXPECT_NE(support::read_text_file(b1).find("?edited"), std::string::npos);
}

// A folder its author keeps in git, linked and read as the program reads it: a request at its
// root, a folder whose requests inherit its bearer token, a folder below that, and a folder
// without a folder.yml. Every file is readable to the group.
class LinkedEditedSaves : public ::testing::Test {
protected:
  support::TempDir dir;
  StorageWriter writer;
  std::shared_ptr<LinkedBaseline> baseline = std::make_shared<LinkedBaseline>();
  std::mutex mutex;
  std::vector<StorageOutcome> outcomes;

  // Each round of a table has folders of its own.
  int round = 0;
  std::uint64_t generation = 1;
  // An import's folders lie inside the data folder; a folder the user opened, anywhere.
  bool inside_data = false;
  fs::path linked() const {
    return inside_data ? data() / "imported-collections" / "Linked"
                       : dir.path() / std::to_string(round) / "linked";
  }
  fs::path data() const { return dir.path() / std::to_string(round) / "data"; }
  void put(const std::string &rel, const std::string &text) {
    fs::create_directories((linked() / rel).parent_path());
    support::write_text_file(linked() / rel, text);
    fs::permissions(linked() / rel, fs::perms(0640));
  }
  static std::string request_text(const std::string &name, const std::string &url,
                                  const std::string &more = "") {
    return "info:\n  name: " + name + "\n  type: http\nhttp:\n  method: GET\n  url: " + url + "\n" +
           more;
  }
  void SetUp() override {
    writer.set_outcome_handler([this](const StorageOutcome &o) {
      std::lock_guard lock(mutex);
      outcomes.push_back(o);
    });
    write_folder();
  }
  void write_folder() {
    put("opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
    put("ping.yml", request_text("ping", "http://127.0.0.1:9/ping"));
    put("users/folder.yml", "info:\n  name: users\n  type: folder\nrequest:\n  auth:\n"
                            "    type: bearer\n    token: t\n");
    put("users/get.yml", request_text("get", "http://127.0.0.1:9/users", "  auth: inherit\n"));
    put("users/create.yml", request_text("create", "http://127.0.0.1:9/users/new"));
    put("users/admin/folder.yml", "info:\n  name: admin\n  type: folder\n");
    put("users/admin/list.yml", request_text("list", "http://127.0.0.1:9/admin"));
    put("users/admin/audit.yml", request_text("audit", "http://127.0.0.1:9/audit"));
    put("orders/all.yml", request_text("all", "http://127.0.0.1:9/orders"));
  }
  // Read as an open reads it: the baseline, then the collection handed to the writer.
  LibraryCollection read() {
    const std::uint64_t read_after = writer.trees_written();
    take_linked_baseline(*baseline, linked());
    LoadFailures failures;
    auto c = load_linked_collection({"l1", linked().string()}, {}, failures);
    EXPECT_TRUE(failures.empty());
    if (!c)
      throw std::runtime_error("the linked folder did not read");
    writer.seed_render_keys(data(), *c, read_after);
    return *c;
  }
  // With `told`, the save carries the edits since the last one as the editor knows them.
  StorageOutcome save(const LibraryCollection &c,
                      std::optional<std::set<std::string, std::less<>>> told = std::nullopt) {
    auto snapshot = snapshot_of(c);
    if (told)
      snapshot.edits = persistence::LibraryEdits{generation, generation + 1, std::move(*told)};
    ++generation;
    writer.queue_profile_tree(data(), std::move(snapshot), {}, baseline);
    writer.flush();
    std::lock_guard lock(mutex);
    return outcomes.empty() ? StorageOutcome{} : outcomes.back();
  }
  static std::vector<CollectionNode> *holding(std::vector<CollectionNode> &nodes,
                                              std::string_view name, std::size_t &at) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      auto *f = std::get_if<FolderNode>(&nodes[i]);
      const std::string &n = f ? f->name : std::get<RequestItem>(nodes[i]).name;
      if (n == name) {
        at = i;
        return &nodes;
      }
      if (f)
        if (auto *found = holding(f->children, name, at))
          return found;
    }
    return nullptr;
  }
  // Takes the node out of the tree and gives it back.
  static CollectionNode take(LibraryCollection &c, std::string_view name) {
    std::size_t at = 0;
    auto *nodes = holding(c.items, name, at);
    if (!nodes)
      throw std::runtime_error("no node " + std::string(name));
    CollectionNode node = (*nodes)[at];
    nodes->erase(nodes->begin() + static_cast<std::ptrdiff_t>(at));
    return node;
  }
  static FolderNode &folder_named(LibraryCollection &c, std::string_view name) {
    std::size_t at = 0;
    auto *nodes = holding(c.items, name, at);
    if (!nodes || !std::holds_alternative<FolderNode>((*nodes)[at]))
      throw std::runtime_error("no folder " + std::string(name));
    return std::get<FolderNode>((*nodes)[at]);
  }
};

TEST_F(LinkedEditedSaves, AnEditRewritesOnlyTheFileItTouchedAndKeepsItsMode) {
  const EditCase cases[] = {
      {"a request two folders deep",
       [](LibraryCollection &c) { request_named(c, "list").request.url += "?page=2"; },
       {{"admin/list.yml"}, {}, {}}},
      {"a request at the root",
       [](LibraryCollection &c) { request_named(c, "ping").request.method = "POST"; },
       {{"ping.yml"}, {}, {}}},
      {"a folder's own fields",
       [](LibraryCollection &c) {
         EnvVar row;
         row.key = "v";
         row.value = "1";
         folder_named(c, "admin").variables.push_back(row);
       },
       {{"admin/folder.yml"}, {}, {}}},
      {"a request deleted",
       [](LibraryCollection &c) { take(c, "create"); },
       {{}, {}, {"users/create.yml"}}},
      {"a folder deleted",
       [](LibraryCollection &c) { take(c, "orders"); },
       {{}, {}, {"orders/all.yml"}}},
      {"a request added",
       [](LibraryCollection &c) {
         RequestItem added;
         added.id = "oc-orders/added.yml";
         added.name = "added";
         added.order = 5000;
         added.request.url = "http://127.0.0.1:9/added";
         folder_named(c, "orders").children.push_back(added);
       },
       {{}, {"orders/added.yml"}, {}}},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    ++round;
    write_folder();
    LibraryCollection c = read();
    const auto as_read = files_of(linked());
    // Opening and saving with nothing edited writes nothing into the folder.
    EXPECT_FALSE(save(c).error);
    EXPECT_EQ(changes(as_read, files_of(linked())), Changes{});

    test.edit(c);
    const StorageOutcome edited = save(c);
    ASSERT_FALSE(edited.error) << *edited.error;
    const auto after = files_of(linked());
    EXPECT_EQ(changes(as_read, after), test.expected);
    for (const auto &[path, state] : after)
      if (as_read.contains(path)) {
        EXPECT_EQ(state.mode, 0640u) << path;
      }
    // The next save, with nothing more edited, writes nothing.
    save(c);
    EXPECT_EQ(changes(after, files_of(linked())), Changes{});
  }
}

// An edit that a save left alone, because its file had changed outside, is still the user's:
// once the file is as the program knew it again, the next save writes the edit.
TEST_F(LinkedEditedSaves, AnEditLeftAloneForAnOutsideChangeIsWrittenOnceTheFileIsBack) {
  LibraryCollection c = read();
  save(c);
  const fs::path get = linked() / "users" / "get.yml";
  const std::string original = support::read_text_file(get);
  request_named(c, "get").request.url = "http://127.0.0.1:9/users?edited";
  support::write_text_file(get, original + "# theirs\n");
  const StorageOutcome kept = save(c);
  ASSERT_EQ(kept.changed_outside, std::vector<fs::path>{get});
  EXPECT_NE(support::read_text_file(get).find("# theirs"), std::string::npos);

  support::write_text_file(get, original);
  const StorageOutcome written = save(c);
  ASSERT_FALSE(written.error) << *written.error;
  EXPECT_TRUE(written.changed_outside.empty());
  EXPECT_NE(support::read_text_file(get).find("users?edited"), std::string::npos);
}

// The levels a read gave the writer are taken whole by a save told its edits: each edit still
// reaches its file, at any depth.
TEST_F(LinkedEditedSaves, AnEditToldAfterTheFolderWasReadIsWritten) {
  const struct {
    const char *name;
    const char *request;
    const char *file;
  } cases[] = {
      {"two folders deep", "list", "users/admin/list.yml"},
      {"at the root", "ping", "ping.yml"},
      {"one folder deep", "all", "orders/all.yml"},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    ++round;
    write_folder();
    LibraryCollection c = read();
    EXPECT_FALSE(save(c, std::set<std::string, std::less<>>{}).error);
    RequestItem &item = request_named(c, test.request);
    item.request.url += "?told";
    const StorageOutcome edited = save(c, std::set<std::string, std::less<>>{item.id});
    ASSERT_FALSE(edited.error) << *edited.error;
    EXPECT_NE(support::read_text_file(linked() / test.file).find("?told"), std::string::npos);
  }
}

// A save told its edits lists only the directories whose entries changed: a request deleted
// there still loses its file, beside one put there from outside, which stays.
TEST_F(LinkedEditedSaves, AToldSaveStillDeletesWhatWasDeletedBesideAnOutsideFile) {
  const struct {
    const char *name;
    const char *deleted;
    const char *file;
  } cases[] = {
      {"at the root", "ping", "ping.yml"},
      {"two folders deep", "audit", "users/admin/audit.yml"},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    ++round;
    write_folder();
    LibraryCollection c = read();
    EXPECT_FALSE(save(c, std::set<std::string, std::less<>>{}).error);
    const fs::path theirs = linked() / fs::path(test.file).parent_path() / "theirs.yml";
    support::write_text_file(theirs, request_text("theirs", "http://127.0.0.1:9/theirs"));
    const std::string id = request_named(c, test.deleted).id;
    take(c, test.deleted);
    const StorageOutcome edited = save(c, std::set<std::string, std::less<>>{id});
    ASSERT_FALSE(edited.error) << *edited.error;
    EXPECT_FALSE(fs::exists(linked() / test.file));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(linked() / "orders" / "all.yml"));
    EXPECT_TRUE(fs::exists(linked() / "users" / "get.yml"));
  }
}

// What a save wrote is this program's own, wherever the folder lies: the watcher's report of it
// reloads nothing, while an outside edit after it still does.
TEST_F(LinkedEditedSaves, ASavesOwnWritesAreNotOutsideChangesWhereverTheFolderLies) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside the data folder" : "outside it");
    ++round;
    inside_data = inside;
    write_folder();
    LibraryCollection c = read();
    request_named(c, "list").request.url += "?page=2";
    ASSERT_FALSE(save(c).error);
    const fs::path list = linked() / "users" / "admin" / "list.yml";
    ASSERT_NE(support::read_text_file(list).find("page=2"), std::string::npos);
    EXPECT_FALSE(linked_file_changed(*baseline, list));
    EXPECT_FALSE(linked_file_changed(*baseline, linked() / "."));
    support::write_text_file(list, "theirs");
    EXPECT_TRUE(linked_file_changed(*baseline, list));
  }
}

// A request moved to another folder in memory keeps the file it was read from. That file lies
// outside the folder that now holds it: a save that sweeps the file's own folder keeps it, and
// deleting the request deletes it.
TEST_F(LinkedEditedSaves, ARequestHeldInAnotherFolderKeepsItsFileUntilItIsDeleted) {
  LibraryCollection c = read();
  const fs::path list = linked() / "users" / "admin" / "list.yml";
  const std::string bytes = support::read_text_file(list);
  folder_named(c, "orders").children.push_back(take(c, "list"));
  EXPECT_FALSE(save(c).error);
  ASSERT_EQ(support::read_text_file(list), bytes);

  request_named(c, "audit").request.url += "?since=1";
  EXPECT_FALSE(save(c).error);
  EXPECT_NE(support::read_text_file(linked() / "users" / "admin" / "audit.yml").find("since=1"),
            std::string::npos);
  ASSERT_TRUE(fs::exists(list));
  EXPECT_EQ(support::read_text_file(list), bytes);

  take(c, "list");
  EXPECT_FALSE(save(c).error);
  EXPECT_FALSE(fs::exists(list));
  EXPECT_TRUE(fs::exists(linked() / "users" / "admin" / "audit.yml"));
}

} // namespace
