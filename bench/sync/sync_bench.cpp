// Sync work on a profile of 10,000 requests: a push after one edit beside `git add -A && git
// commit && git push` of the same tree to a git daemon on 127.0.0.1, the merges of 10,000
// history items and of a 10,000-node tree, the preview of the next push, and an unlock of the
// environment key. Run: build/release/bin/bench_sync
#include "domain/opencollection/collection_folder.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "domain/sync/collection_merge.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sync_git.h"
#include "domain/sync/sync_push.h"
#include "domain/sync/synced_profile.h"
#include "features/sync/change_preview.h"
#include "support/generated_collection.h"
#include "support/git_peers.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

constexpr std::string_view workspace = "bench";

// The generated collection with ids of its own.
LibraryCollection bench_collection() {
  auto contents = opencollection::read_collection_folder(support::generated_collection());
  if (!contents)
    std::abort();
  LibraryCollection collection = std::move(contents->collections.front());
  collection.id = "0190a000-0000-7000-8000-00000000bench";
  collection.linked_path.clear();
  int n = 0;
  for (auto &node : collection.items) {
    auto &folder = std::get<FolderNode>(node);
    folder.id = "folder-" + std::to_string(n++);
    for (auto &child : folder.children)
      std::get<RequestItem>(child).id = "request-" + std::to_string(n++);
  }
  return collection;
}

// A request file below `folder`, passing by git's folder (git may be packing it meanwhile).
fs::path first_request_file(const fs::path &folder) {
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".yml" &&
        support::read_text_file(it->path()).find("url: ") != std::string::npos)
      return it->path();
  }
  std::abort();
}

// A data folder whose workspace keeps the collection, and one of its request files.
struct DataFolder {
  support::TempDir dir;
  fs::path root = dir.path() / "data";
  fs::path request_file;

  DataFolder() {
    persistence::ProfileTreeSnapshot s;
    s.active_workspace_id = std::string(workspace);
    s.collections.push_back(bench_collection());
    // Written plainly: flushing 10,000 files one by one is not what is measured.
    for (const auto &[path, text] :
         persistence::write_profile_tree(root, s, {{std::string(workspace), "Bench"}}).writes) {
      fs::create_directories(path.parent_path());
      support::write_text_file(path, text);
    }
    request_file = first_request_file(root);
  }
  std::string workspace_folder() const {
    return persistence::workspace_folder_path(root, workspace).filename().string();
  }
};

// Gives `file`'s URL a new value, as a save after one edit of the request does.
void edit_url(const fs::path &file, int n) {
  static const std::regex url("url: [^\n]*");
  const std::string edited = std::regex_replace(support::read_text_file(file), url,
                                                "url: http://127.0.0.1:9/edit-" + std::to_string(n),
                                                std::regex_constants::format_first_only);
  support::write_text_file(file, edited);
}

// The data folder connected to a git daemon and pushed once.
struct Pushed {
  std::unique_ptr<support::GitDaemonPeer> peer = support::GitDaemonPeer::start();
  DataFolder data;
  SyncRemote remote{peer->url(), {}};
  sync::SyncPaths paths = sync::SyncPaths::of(data.root);

  Pushed() {
    if (!push())
      std::abort();
  }
  bool push() const {
    return sync::push_sync_items(remote, nullptr, paths,
                                 {{std::string(workspace), data.workspace_folder()}})
        .has_value();
  }
};

void BM_PushAfterOneEdit(benchmark::State &state) {
  Pushed pushed;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit_url(pushed.data.request_file, ++n);
    state.ResumeTiming();
    if (!pushed.push())
      state.SkipWithError("the push failed");
  }
}
BENCHMARK(BM_PushAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

int shell(const std::string &command) { return std::system(command.c_str()); }

// The same tree in a plain work tree of its own, pushed to a daemon of its own.
void BM_GitAddCommitPushOfTheSameTree(benchmark::State &state) {
  Pushed ours;
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path tree = dir.path() / "tree";
  // The work tree only: git may be packing the clone's objects in the background.
  fs::create_directories(tree);
  for (const auto &entry : fs::directory_iterator(ours.paths.clone))
    if (entry.path().filename() != ".git")
      fs::copy(entry.path(), tree / entry.path().filename(), fs::copy_options::recursive);
  const std::string in = "cd '" + tree.string() + "' && ";
  if (shell(in +
            "git init -q -b main && git add -A && git -c user.name=b -c user.email=b@b "
            "commit -q -m first && git remote add origin " +
            peer->url() + " && git push -q origin main") != 0)
    std::abort();
  const fs::path file = first_request_file(tree);
  const std::string push = in + "git add -A && git -c user.name=b -c user.email=b@b commit -q "
                                "-m edit && git push -q origin main";
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit_url(file, ++n);
    state.ResumeTiming();
    if (shell(push) != 0)
      state.SkipWithError("git push failed");
  }
}
BENCHMARK(BM_GitAddCommitPushOfTheSameTree)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

// The panel previews again after each save: each edit here follows a preview of the last.
void BM_PreviewAfterOneEdit(benchmark::State &state) {
  Pushed pushed;
  auto preview = [&] {
    return sync::preview_changes_job(pushed.data.root, std::string(workspace),
                                     pushed.data.workspace_folder(), pushed.remote.scope,
                                     std::nullopt);
  };
  if (auto first = preview(); !first) {
    state.SkipWithError(("the first preview failed: " + first.error().message).c_str());
    return;
  }
  std::size_t rows = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit_url(pushed.data.request_file, ++n);
    state.ResumeTiming();
    auto entries = preview();
    if (!entries) {
      state.SkipWithError(("the preview failed: " + entries.error().message).c_str());
      break;
    }
    rows = entries->size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PreviewAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

RequestItem history_item(int n) {
  RequestItem item;
  item.id = "history-" + std::to_string(n);
  item.name = "GET /items/" + std::to_string(n);
  item.request.url = "http://127.0.0.1:9/items/" + std::to_string(n);
  item.saved_at_ms = 1767225600000 + static_cast<std::uint64_t>(n);
  return item;
}

// Base, this machine and the other one: each side edited 100 items and added 50.
struct ThreeSides {
  SyncedProfile base, local, pulled;
};

void edit_sides(std::vector<RequestItem> &local, std::vector<RequestItem> &pulled) {
  for (std::size_t n = 0; n < 100; ++n) {
    local[n * 97].request.url += "?here";
    pulled[n * 89 + 5].request.url += "?there";
  }
}

void BM_MergeHistory10000(benchmark::State &state) {
  ThreeSides s;
  for (int n = 0; n < 10000; ++n)
    s.base.history.push_back(history_item(n));
  s.local = s.pulled = s.base;
  edit_sides(s.local.history, s.pulled.history);
  for (int n = 0; n < 50; ++n) {
    s.local.history.insert(s.local.history.begin(), history_item(20000 + n));
    s.pulled.history.insert(s.pulled.history.begin(), history_item(30000 + n));
  }
  for (auto _ : state) {
    state.PauseTiming();
    ThreeSides copy = s;
    state.ResumeTiming();
    auto merged = merge_synced_profiles(std::move(copy.local), std::move(copy.pulled), copy.base);
    benchmark::DoNotOptimize(merged.history.size());
  }
}
BENCHMARK(BM_MergeHistory10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

std::vector<RequestItem *> requests_of(LibraryCollection &c) {
  std::vector<RequestItem *> out;
  for (auto &node : c.items)
    for (auto &child : std::get<FolderNode>(node).children)
      out.push_back(&std::get<RequestItem>(child));
  return out;
}

void BM_MergeTree10000(benchmark::State &state) {
  const std::vector<LibraryCollection> base{bench_collection()};
  std::vector<LibraryCollection> local = base, pulled = base;
  auto here = requests_of(local.front()), there = requests_of(pulled.front());
  for (std::size_t n = 0; n < 100; ++n) {
    here[n * 97]->request.url += "?here";
    there[n * 89 + 5]->request.url += "?there";
  }
  // A folder moved on the other machine: its requests come along.
  auto moved = std::move(pulled.front().items.back());
  pulled.front().items.pop_back();
  std::get<FolderNode>(pulled.front().items.front()).children.push_back(std::move(moved));
  std::size_t nodes = 0;
  for (auto _ : state) {
    auto merged = merge_collection_lists(local, pulled, base);
    nodes = merged.front().items.size();
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["top_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_MergeTree10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_Unlock(benchmark::State &state) {
  const std::string key(32, 'k');
  auto file = new_key_file(key, "correct horse battery staple");
  if (!file)
    std::abort();
  for (auto _ : state) {
    auto opened = unlock_key_file(*file, "correct horse battery staple");
    if (!opened || *opened != key)
      state.SkipWithError("the unlock failed");
  }
}
BENCHMARK(BM_Unlock)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
