#include "core/storage/storage_writer.h"

#include "core/storage/apply_plan.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "platform/thread_priority.h"
#include "support/process.h"
#include "support/tree_lookup.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>

namespace {

using namespace selvor;
using namespace selvor::storage;
using selvor::testing::request_named;
namespace fs = std::filesystem;

// The outcomes the writer reported, in order.
struct Recorder {
  std::mutex mutex;
  std::vector<StorageOutcome> outcomes;
  void attach(StorageWriter &writer) {
    writer.set_outcome_handler([this](const StorageOutcome &o) {
      std::lock_guard lock(mutex);
      outcomes.push_back(o);
    });
  }
};

persistence::ProfileTreeSnapshot with_history(int n) {
  persistence::ProfileTreeSnapshot s;
  for (int i = 0; i < n; ++i) {
    RequestItem item;
    item.id = "h" + std::to_string(i);
    item.name = "Sent";
    s.history.push_back(item);
  }
  return s;
}

TEST(StorageWriter, ABurstOfSavesIsWrittenOnceWithTheNewest) {
  support::TempDir dir;
  StorageWriter writer;
  Recorder recorder;
  recorder.attach(writer);
  std::promise<void> release;
  auto gate = release.get_future().share();
  writer.queue_task([gate] { gate.wait(); });
  for (int n = 1; n <= 3; ++n)
    writer.queue_profile_tree(dir.path(), with_history(n), {});
  EXPECT_TRUE(writer.has_pending_tree_save(dir.path()));
  release.set_value();
  writer.flush();
  EXPECT_FALSE(writer.has_pending_tree_save(dir.path()));
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_EQ(recorder.outcomes[0].generation, 3u);
  EXPECT_TRUE(fs::exists(persistence::workspace_folder_path(dir.path(), "legacy-default") /
                         "history" / "1970" / "01" / "h2.yml"));
}

// A large kept response is hashed and compressed on the writer while the window formats it:
// the writer gives way to the threads that queue its work.
TEST(StorageWriter, JobsRunBelowThePriorityOfTheThreadThatQueuedThem) {
  if (platform::current_thread_nice() >= 19)
    GTEST_SKIP() << "this test already runs at the lowest priority";
  StorageWriter writer;
  std::promise<int> nice;
  writer.queue_task([&nice] { nice.set_value(platform::current_thread_nice()); });
  EXPECT_GT(nice.get_future().get(), platform::current_thread_nice());
}

TEST(StorageWriter, AFlushKeepsSavesApartAndAnswersAfterWhatCameBefore) {
  support::TempDir dir;
  StorageWriter writer;
  Recorder recorder;
  recorder.attach(writer);
  std::promise<void> release;
  auto gate = release.get_future().share();
  writer.queue_task([gate] { gate.wait(); });
  writer.queue_profile_tree(dir.path(), with_history(1), {});
  std::promise<void> flushed;
  std::thread waiter([&] {
    writer.flush();
    flushed.set_value();
  });
  // The flush is queued behind the first save before the second is sent (the waiter thread
  // gets half a second for it: a loaded machine took longer than 50 ms).
  while (!writer.has_pending_tree_save(dir.path()))
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  writer.queue_profile_tree(dir.path(), with_history(2), {});
  release.set_value();
  flushed.get_future().wait();
  waiter.join();
  writer.flush();
  ASSERT_EQ(recorder.outcomes.size(), 2u);
  EXPECT_EQ(recorder.outcomes[0].generation, 1u);
  EXPECT_EQ(recorder.outcomes[1].generation, 2u);
}

TEST(StorageWriter, UnchangedSavesWriteNothingAndFailuresAreReported) {
  support::TempDir dir;
  StorageWriter writer;
  Recorder recorder;
  recorder.attach(writer);
  writer.queue_profile_tree(dir.path(), with_history(2), {});
  writer.flush();
  writer.queue_profile_tree(dir.path(), with_history(2), {});
  writer.flush();
  ASSERT_EQ(recorder.outcomes.size(), 2u);
  EXPECT_GT(recorder.outcomes[0].files_written, 0u);
  EXPECT_EQ(recorder.outcomes[1].files_written, 0u);
  EXPECT_EQ(storage_status(recorder.outcomes[1]).message, "Saved");

  // A folder where a file must go: the save fails and says so.
  fs::remove(dir.path() / "local" / "ui.json");
  fs::create_directories(dir.path() / "local" / "ui.json" / "x");
  writer.queue_profile_tree(dir.path(), with_history(1), {});
  writer.flush();
  const auto &failed = recorder.outcomes.back();
  ASSERT_TRUE(failed.error);
  EXPECT_TRUE(failed.error->starts_with((dir.path() / "local" / "ui.json").string() + ": "));
  const auto status = storage_status(failed);
  EXPECT_TRUE(status.is_error);
  EXPECT_TRUE(status.message.starts_with("Could not save: "));
  // Deletions wait for a save whose writes all succeeded: the old entry is still there.
  EXPECT_TRUE(fs::exists(persistence::workspace_folder_path(dir.path(), "legacy-default") /
                         "history" / "1970" / "01" / "h1.yml"));
}

// A linked file the edit cannot be merged into (no longer a YAML mapping) keeps its text, and
// the save says so instead of "Saved".
TEST(StorageWriter, ALinkedFileThatNoLongerReadsIsLeftAndNamed) {
  support::TempDir dir;
  StorageWriter writer;
  Recorder recorder;
  recorder.attach(writer);
  const fs::path linked = dir.path() / "linked";
  fs::create_directories(linked);
  const std::string broken = "- not\n- a mapping\n";
  support::write_text_file(linked / "opencollection.yml", broken);
  support::write_text_file(linked / "ping.yml", broken);
  LibraryCollection c;
  c.id = "l1";
  c.name = "L";
  c.linked_path = linked.string();
  RequestItem r;
  r.id = "oc-ping.yml";
  r.name = "ping";
  r.request.url = "http://127.0.0.1:9/";
  c.items.emplace_back(r);
  persistence::ProfileTreeSnapshot snapshot;
  snapshot.collections.push_back(c);
  writer.queue_profile_tree(dir.path() / "data", snapshot, {});
  writer.flush();
  EXPECT_EQ(support::read_text_file(linked / "opencollection.yml"), broken);
  EXPECT_EQ(support::read_text_file(linked / "ping.yml"), broken);
  ASSERT_FALSE(recorder.outcomes.empty());
  const auto status = storage_status(recorder.outcomes.back());
  EXPECT_TRUE(status.is_error);
  EXPECT_TRUE(status.message.starts_with("Could not save ")) << status.message;
  for (const char *file : {"opencollection.yml", "ping.yml"})
    EXPECT_NE(status.message.find((linked / file).string() + ": "), std::string::npos)
        << status.message;
}

TEST(StorageWriter, ManagedFilesAreWrittenInOrder) {
  support::TempDir dir;
  StorageWriter writer;
  const fs::path file = dir.path() / "local" / "cookies.json";
  writer.queue_managed_file(file, "first\n");
  writer.flush();
  EXPECT_EQ(support::read_text_file(file), "first\n");
  writer.queue_managed_file(file, "second\n");
  writer.flush();
  EXPECT_EQ(support::read_text_file(file), "second\n");
}

TEST(StorageWriter, AnUnreadableFileIsSetAsideOnceAndTheStatusNamesTheCopy) {
  support::TempDir dir;
  StorageWriter writer;
  Recorder recorder;
  recorder.attach(writer);
  const fs::path settings = persistence::settings_document_path(dir.path());
  fs::create_directories(settings.parent_path());
  support::write_text_file(settings, "{ \"theme\": broken");
  auto snapshot = with_history(0);
  snapshot.unreadable_files.push_back(settings);
  writer.queue_profile_tree(dir.path(), snapshot, {});
  writer.queue_profile_tree(dir.path(), snapshot, {});
  writer.flush();
  fs::path copy = settings;
  copy += ".unreadable";
  EXPECT_EQ(support::read_text_file(copy), "{ \"theme\": broken");
  EXPECT_NE(support::read_text_file(settings).find("selvor-settings"), std::string::npos);
  ASSERT_FALSE(recorder.outcomes.empty());
  EXPECT_NE(storage_status(recorder.outcomes[0]).message.find("was kept as " + copy.string()),
            std::string::npos);
  writer.queue_profile_tree(dir.path(), snapshot, {});
  writer.flush();
  fs::path second = settings;
  second += ".unreadable-2";
  EXPECT_FALSE(fs::exists(second));
}

// A linked folder as the start-up reads it: opencollection.yml, a folder whose requests
// inherit a bearer token, and two requests.
class SeededKeys : public ::testing::Test {
protected:
  support::TempDir dir;
  fs::path linked() const { return dir.path() / "linked"; }
  fs::path data() const { return dir.path() / "data"; }
  void SetUp() override {
    auto put = [&](const fs::path &rel, const std::string &text) {
      fs::create_directories((linked() / rel).parent_path());
      support::write_text_file(linked() / rel, text);
    };
    put("opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: Linked\n");
    put("users/folder.yml", "info:\n  name: users\n  type: folder\nrequest:\n  auth:\n"
                            "    type: bearer\n    token: t\n");
    put("users/get.yml", "info:\n  name: get\n  type: http\nhttp:\n  method: GET\n"
                         "  url: http://127.0.0.1:9/users\n  auth: inherit\n");
    put("ping.yml", "info:\n  name: ping\n  type: http\n  seq: 2\nhttp:\n  method: GET\n"
                    "  url: http://127.0.0.1:9/a\n");
  }
  LibraryCollection read() {
    LoadFailures failures;
    auto c = load_linked_collection({"l1", linked().string()}, {}, failures);
    EXPECT_TRUE(failures.empty());
    return c.value_or(LibraryCollection{});
  }
  persistence::ProfileTreeSnapshot with(const LibraryCollection &c) {
    persistence::ProfileTreeSnapshot s;
    s.collections.push_back(c);
    return s;
  }
};

// The keys taken from what was read are the ones the first save computes, so that save
// renders no request file; one edited after the read is rendered and written.
TEST_F(SeededKeys, TheFirstSaveAfterReadingRendersOnlyWhatChanged) {
  LibraryCollection c = read();
  const persistence::RenderKeys seeded = persistence::linked_render_keys(c);
  const fs::path ping = linked() / "ping.yml", get = linked() / "users" / "get.yml";
  ASSERT_EQ(seeded.size(), 2u);
  for (const auto &path : {ping, get})
    EXPECT_TRUE(seeded.contains(path)) << path;

  auto plan = persistence::write_profile_tree(data(), with(c), {}, &seeded);
  for (const auto &path : {ping, get}) {
    EXPECT_EQ(plan.render_keys.at(path), seeded.at(path)) << path;
    EXPECT_FALSE(plan.writes.contains(path)) << path;
  }
  request_named(c, "ping").request.url = "http://127.0.0.1:9/edited";
  plan = persistence::write_profile_tree(data(), with(c), {}, &seeded);
  EXPECT_TRUE(plan.writes.contains(ping));
  EXPECT_FALSE(plan.writes.contains(get));
}

// A save written while the folder was being read wins over the read: its file is rendered
// again from the state in memory, never taken as unchanged.
TEST_F(SeededKeys, ASaveWrittenDuringTheReadKeepsItsOwnKey) {
  StorageWriter writer;
  const std::uint64_t read_after = writer.trees_written();
  const LibraryCollection as_read = read();
  LibraryCollection newer = as_read;
  request_named(newer, "ping").request.url = "http://127.0.0.1:9/b";
  writer.queue_profile_tree(data(), with(newer), {});
  writer.flush();
  ASSERT_NE(support::read_text_file(linked() / "ping.yml").find("9/b"), std::string::npos);

  writer.seed_render_keys(data(), as_read, read_after);
  writer.queue_profile_tree(data(), with(as_read), {});
  writer.flush();
  EXPECT_NE(support::read_text_file(linked() / "ping.yml").find("9/a"), std::string::npos);
}

// The save after a read tells the requests read where the library keeps them by their place,
// which stays theirs only while the read is held: once that save let it go, the library is
// edited in place, and an edit at the same place must still be written.
TEST_F(SeededKeys, ARequestReadIsToldByItsPlaceOnlyUntilTheNextSave) {
  StorageWriter writer;
  const fs::path ping = linked() / "ping.yml";
  const std::string as_read = support::read_text_file(ping);
  auto library = std::make_shared<std::vector<LibraryCollection>>(std::vector{read()});
  writer.seed_render_keys(data(), std::shared_ptr<const LibraryCollection>(library, &(*library)[0]),
                          writer.trees_written());
  auto save = [&] {
    persistence::ProfileTreeSnapshot s;
    s.collections = persistence::SharedList<LibraryCollection>(library);
    writer.queue_profile_tree(data(), std::move(s), {});
    writer.flush();
  };
  save();
  EXPECT_EQ(support::read_text_file(ping), as_read);
  for (const char *url : {"http://127.0.0.1:9/edited", "http://127.0.0.1:9/a"}) {
    ASSERT_EQ(library.use_count(), 1);
    request_named((*library)[0], "ping").request.url = url;
    save();
    EXPECT_NE(support::read_text_file(ping).find(url), std::string::npos) << url;
  }
}

} // namespace
