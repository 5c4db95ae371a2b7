/*
 * Loads the collections below one folder, sorted for display in memory. load_collections reads the
 * opencollection.yml files on the calling thread, walks the collection trees in parallel, joins
 * their file lists into one and parses that list in chunks, which may span collections. Worker
 * threads write to slots sized beforehand and are joined before the next phase reads them.
 * Building the trees, restoring variable secrets and sorting follow on the calling thread, using
 * the offset at which a collection's files start in the joined list.
 */
#include "core/storage/tree_read/collection_scan.h"

#include "core/startup_trace.h"
#include "core/storage/tree_read/collection_tree.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/text/blank.h"

#include <thread>

namespace selvor::storage {

namespace {

struct WalkResult {
  std::vector<TreeEntry> entries;
  std::vector<TreeFile> files;
  LoadFailures failures;
};

struct Work {
  opencollection::CollectionFile file;
  fs::path folder;
  fs::path tree;
  std::vector<TreeEntry> entries;
  std::size_t first_file = 0;
};

// A ".selvor" that is a link is not followed, for the reason the listings give.
fs::path tree_folder_of(const fs::path &folder) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(folder / ".selvor", ec)) ? folder / ".selvor" : folder;
}

// Runs `job(k)` for k in [0, n) on one thread each; a job whose thread cannot start runs here.
template <class Job> void run_on_threads(std::size_t n, Job job) {
  // `job` is captured by reference, which holds because the joins below come before the return. It
  // must let no exception out: on a thread that would end the program.
  std::vector<std::thread> threads;
  threads.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    try {
      threads.emplace_back([&job, k] { job(k); });
    } catch (const std::system_error &) {
      job(k);
    }
  }
  for (auto &t : threads)
    t.join();
}

} // namespace

std::expected<opencollection::CollectionFile, Error> read_collection_file(const fs::path &path,
                                                                          bool *missing) {
  auto text = opencollection::read_utf8_file(path);
  if (!text) {
    std::error_code ec;
    // The link itself is looked at, so a dangling link counts as present and
    // read_collection_file_if_present records a failure instead of passing over it in silence.
    if (missing)
      *missing = !fs::exists(fs::symlink_status(path, ec));
    return std::unexpected(Error(with_path(path, text.error().message)));
  }
  auto file = opencollection::collection_file_from_text(*text);
  if (!file)
    return std::unexpected(Error(with_path(path, file.error().text())));
  return std::move(*file);
}

std::optional<opencollection::CollectionFile>
read_collection_file_if_present(const fs::path &path, LoadFailures &failures) {
  bool missing = false;
  auto file = read_collection_file(path, &missing);
  if (file)
    return std::move(*file);
  if (!missing)
    record_file_failure(failures, path, file.error().message);
  return std::nullopt;
}

LibraryCollection collection_header(const opencollection::CollectionFile &file,
                                    const FieldTextMap &environments) {
  LibraryCollection c;
  c.id = file.extensions.selvor.id;
  c.order = file.extensions.selvor.order;
  c.name = file.info && !is_blank(file.info->name) ? file.info->name : "Collection";
  c.variables = persistence::apply_variable_secrets("collection/" + c.id,
                                                    stored_rows(file.variables), environments);
  c.runtime = file.runtime;
  return c;
}

// Threads are capped at 32, chunks round up, and the thread count is then taken again from the
// chunk size. With 100 files and 8 processors, 16 threads are wanted and chunks hold 7, so 15
// threads run, the last taking files 98 and 99.
ParsePlan parse_plan(std::size_t files, std::size_t processors) {
  if (processors == 0 || files < 64)
    return {0, files};
  const std::size_t threads = std::min<std::size_t>(2 * processors, 32);
  const std::size_t chunk = (files + threads - 1) / threads;
  return {(files + chunk - 1) / chunk, chunk};
}

CollectionScanResult load_collections(const fs::path &collections_folder,
                                      const SecretOverlayMaps &overlays, LoadFailures &failures,
                                      std::optional<std::size_t> processors) {
  CollectionScanResult out;
  std::vector<Work> work;
  for (const fs::path &folder : list_subfolders(collections_folder, failures)) {
    const fs::path root_file = folder / "opencollection.yml";
    // A growing failure count tells a file that did not read from one that is missing; a folder
    // without the file is passed over as no collection.
    const std::size_t before = failures.size();
    auto file = read_collection_file_if_present(root_file, failures);
    if (!file) {
      if (failures.size() != before)
        out.unread_folders.push_back(folder);
      continue;
    }
    work.push_back({std::move(*file), folder, tree_folder_of(folder), {}, 0});
  }

  // Walk: one thread per collection.
  std::vector<WalkResult> walks(work.size());
  run_on_threads(work.size(), [&](std::size_t k) {
    try {
      walks[k].entries = walk_collection_tree(work[k].tree, walks[k].files, walks[k].failures);
    } catch (...) {
      // A walk cut short is emptied, so its half-made file list does not reach the joined one.
      walks[k] = WalkResult{};
    }
  });
  std::vector<TreeFile> files;
  for (std::size_t k = 0; k < work.size(); ++k) {
    failures.insert(failures.end(), walks[k].failures.begin(), walks[k].failures.end());
    // Taken before the append: with walks of 3 and 5 files the offsets are 0 and 3, and index 2 of
    // the second walk is place 5 in the joined list.
    work[k].first_file = files.size();
    work[k].entries = std::move(walks[k].entries);
    files.insert(files.end(), std::make_move_iterator(walks[k].files.begin()),
                 std::make_move_iterator(walks[k].files.end()));
  }
  startup_trace_mark("collections scanned");

  // Parse: in chunks of the joined list, results in its order.
  std::vector<ParsedTreeFile> results(files.size());
  auto parse_range = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      try {
        results[i] = parse_tree_file(files[i], overlays.requests, overlays.paths);
      } catch (const std::exception &e) {
        // The text becomes that file's result, and the rest of the chunk is still parsed.
        results[i] = with_path(files[i].path, e.what());
      }
    }
  };
  // hardware_concurrency may give 0 when the count is unknown; the plan then parses on the calling
  // thread.
  const ParsePlan plan =
      parse_plan(files.size(), processors.value_or(std::thread::hardware_concurrency()));
  if (plan.threads == 0)
    parse_range(0, files.size());
  else
    run_on_threads(plan.threads, [&](std::size_t k) {
      parse_range(k * plan.chunk, std::min(files.size(), (k + 1) * plan.chunk));
    });
  startup_trace_mark("collections parsed");

  for (Work &w : work) {
    LibraryCollection c = collection_header(w.file, overlays.environments);
    c.environments = read_environments(w.folder / "environments", "collection/" + c.id + "/",
                                       overlays.environments, failures);
    // The spans run to the end of the joined list, past this collection's files; the entries'
    // indexes stop at its own, so its neighbours' results stay untouched.
    const std::span<const TreeFile> own_files(files.data() + w.first_file,
                                              files.size() - w.first_file);
    const std::span<ParsedTreeFile> own_results(results.data() + w.first_file,
                                                results.size() - w.first_file);
    c.items = build_collection_tree(w.entries, own_files, own_results, failures);
    // parse_tree_file leaves folder variables without their secrets, unlike requests, so they are
    // put back here once the tree stands.
    restore_folder_variable_secrets(c.items, overlays.environments);
    out.collections.push_back(std::move(c));
  }
  sort_by_order_and_id(out.collections, [](const LibraryCollection &c) {
    return std::pair<std::int64_t, std::string_view>(c.order, c.id);
  });
  return out;
}

} // namespace selvor::storage
