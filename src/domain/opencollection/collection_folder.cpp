#include "domain/opencollection/collection_folder.h"

#include "base/try.h"
#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/request_read.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/text/blank.h"
#include "domain/yaml/yaml_parse.h"
#include "platform/folder_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sched.h>
#include <set>
#include <thread>

namespace selvor::opencollection {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view folder_id_prefix = "oc-folder-";

struct Walk {
  fs::path root;
  std::map<std::string, FolderFile> folder_files;
  std::vector<SkippedFile> skipped;
  // Request file candidates in walk order, read after the walk, and the key of each one's folder.
  std::vector<fs::path> candidates;
  std::vector<std::string> candidate_keys;
  // Each folder's candidates by index, under the folder's key.
  std::map<std::string, std::vector<std::size_t>> members;
  // Every folder walked below the root: its key and path, and whether it has a folder.yml
  // (one that does not read is said as that file).
  struct Walked {
    std::string key;
    fs::path path;
    bool folder_file = false;
    auto operator<=>(const Walked &other) const { return key <=> other.key; }
    bool operator==(const Walked &other) const { return key == other.key; }
  };
  std::vector<Walked> folders;
  // Subfolders left for later, each with where its part of the walk goes: the number of
  // candidates and of skipped files met before it.
  struct Deferred {
    fs::path folder;
    std::size_t candidates = 0;
    std::size_t skipped = 0;
  };
  std::optional<std::vector<Deferred>> deferred;
};

// A path the walk met, written relative to the walk's root. The walk builds every path as the
// root joined with names, so the root's text is its prefix.
std::string_view under_root(const fs::path &root, const fs::path &path) {
  const std::string_view root_text = root.native();
  std::string_view text = path.native();
  if (!text.starts_with(root_text)) {
    return text;
  }
  text.remove_prefix(root_text.size());
  if (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
  }
  return text;
}

std::string folder_key(const fs::path &root, const fs::path &folder) {
  const std::string_view key = under_root(root, folder);
  return key.empty() ? "." : std::string(key);
}

bool is_request_candidate(const fs::path &path) {
  const std::string name = path.filename().string();
  if (name == "folder.yml" || name == "opencollection.yml") {
    return false;
  }
  const std::string ext = path.extension().string();
  return ext.size() == 4 && iequals_ascii(ext, ".yml");
}

constexpr std::string_view empty_collection_file =
    "the file is empty: the collection is named after its folder and has no settings of its own";
constexpr std::string_view empty_folder_file =
    "the file is empty: the folder is named after itself and has no settings of its own";
constexpr std::string_view no_request_in_folder =
    "the folder holds no request and no folder.yml: it is left out";

void skip(Walk &walk, const fs::path &path, std::string reason) {
  std::fprintf(stderr, "Skipping %s: %s\n", path.string().c_str(), reason.c_str());
  walk.skipped.push_back({path.string(), std::move(reason)});
}

// What reading one candidate says beside its request: a reason to skip it, or an error that
// ends the read.
struct Parsed {
  std::optional<std::string> skip_reason;
  std::string fatal;
  // What of the auth block was left out.
  std::vector<std::string> warnings;
  // Query rows that gave way to the URL's query.
  std::optional<std::string> query_taken;
  // A key repeated inside an example: read, but the file cannot be written back.
  std::vector<std::string> example_problems;
};

// What a candidate's slot in its folder holds once read: nothing (not an HTTP request), a
// request whose item did not read (its folder still gets a node), or its item.
enum class SlotHolds : std::uint8_t { nothing, request, item };

// The slot a candidate's request is made in, in its folder's list.
struct RequestSlot {
  RequestItem &item;
  std::int64_t &sort;
  SlotHolds &holds;
};

// The auth problems of a scope file, each under the file's path.
void note_auth_problems(const std::optional<OcRequestDefaults> &request, const fs::path &path,
                        std::vector<SkippedFile> &warnings) {
  if (request && request->auth) {
    for (const std::string &problem : request->auth->problems) {
      warnings.push_back({path.string(), problem});
    }
  }
}

// What turning a request file into an item needs beside the file: the auth each folder passes
// down, the syntax of scripts that name none and the folder item ids are relative to.
struct ItemContext {
  std::vector<const AuthState *> inherited; // per candidate
  ScriptSyntax unstated{};
  fs::path item_root;
};

std::string folder_name_of(const std::optional<std::string> &name, const std::string &fallback) {
  return name && !is_blank(*name) ? *name : fallback;
}

// Fills the request's slot where it lies: a request is about 2 KB of fields, so it is made in
// place rather than moved through return values.
// `text` is the reading thread's room for the file's bytes.
void parse_candidate(const platform::FolderReader &folder, const fs::path &path,
                     const AuthState &inherited, const ItemContext &context, std::string &text,
                     Parsed &out, const RequestSlot &slot) {
  std::uint64_t modified_ms = 0;
  if (auto read = folder.read_file(path, text, &modified_ms); !read) {
    out.fatal = fmt::format("Can't read {}: {}", path.string(), read.error());
    return;
  }
  if (!is_valid_utf8(text)) {
    out.skip_reason = std::string(invalid_utf8_message);
    return;
  }
  auto record = request_file_from_text(text);
  if (!record) {
    out.skip_reason = record.error().text();
    return;
  }
  if (!record->http || ascii_lower(record->info.type.value_or("http")) != "http") {
    return;
  }
  if (record->http->auth) {
    out.warnings = record->http->auth->problems;
  }
  // Examples are kept raw and read leniently, so a repeated key there would pass unseen until
  // a save refuses the file.
  for (const auto &example : record->examples) {
    if (auto ok = yaml::check_document_tree(example); !ok) {
      out.example_problems.push_back("an example repeats a key: " + ok.error().text() +
                                     "; its first value is read");
    }
  }
  slot.holds = SlotHolds::request;
  slot.sort = record->info.seq.value_or(std::numeric_limits<std::int64_t>::max());
  RequestItem &item = slot.item;
  QueryRowsAgainstUrl query = QueryRowsAgainstUrl::agree;
  if (!fill_request_state(*record, inherited, context.unstated, item.request, &query)) {
    return;
  }
  if (query == QueryRowsAgainstUrl::taken) {
    out.query_taken = query_taken_from_url_notice(item.request.url);
  }
  item.id = "oc-";
  item.id += under_root(context.item_root, path);
  // The file has no place for when the request was saved: its modification time tells it.
  item.saved_at_ms = modified_ms;
  const std::string stem = path.stem().string();
  item.name =
      folder_name_of(record->info.name, is_valid_utf8(stem) && !stem.empty() ? stem : "request");
  slot.holds = SlotHolds::item;
}

// Slots that each thread makes as it fills them: a request is about 2 KB, and making ten
// thousand of them up front touched every fresh page on one thread before the others began.
// Every slot must be made before the slots go.
template <class T> class SlotsMadeInPlace {
public:
  explicit SlotsMadeInPlace(std::size_t count)
      : data_(std::allocator<T>().allocate(count)), count_(count) {}
  SlotsMadeInPlace(const SlotsMadeInPlace &) = delete;
  SlotsMadeInPlace &operator=(const SlotsMadeInPlace &) = delete;
  ~SlotsMadeInPlace() {
    std::destroy_n(data_, count_);
    std::allocator<T>().deallocate(data_, count_);
  }
  T &make(std::size_t i) { return *std::construct_at(data_ + i); }
  T &operator[](std::size_t i) { return data_[i]; }
  std::size_t size() const { return count_; }

private:
  T *data_;
  std::size_t count_;
};

// The threads for `wanted` pieces of work: a few, and none idle.
std::size_t reading_threads(std::size_t wanted) {
  // The CPUs this process may run on: more threads than those only take turns.
  cpu_set_t allowed;
  std::size_t cpus = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                         ? static_cast<std::size_t>(CPU_COUNT(&allowed))
                         : std::thread::hardware_concurrency();
  return std::min<std::size_t>({std::max<std::size_t>(1, cpus), 8, wanted});
}

// Runs `work` on up to `threads` threads, this one among them, until it returns.
template <class Work> void run_on_threads(std::size_t threads, const Work &work) {
  std::vector<std::jthread> pool;
  for (std::size_t t = 1; t < threads; ++t) {
    pool.emplace_back(work);
  }
  work();
}

// Whether a folder's slots are made yet.
enum class SlotsState : std::uint8_t { none, making, made };

// One folder's requests in order, made on a reading thread.
struct FolderRequests {
  const std::string *key = nullptr;
  // False when none of the folder's files is an HTTP request: the folder gets no node.
  bool any = false;
  // While the files are read, a slot for each of the folder's candidates, in walk order; then
  // its items in their order.
  std::vector<CollectionNode> items;
  // The `seq` of each item, in step with `items`.
  std::vector<std::int64_t> seqs;
  std::vector<SlotHolds> holds;
};

// Puts `items[order[p]]` at `p` for each p and drops the rest, moving items only within the
// list: a fresh list would touch as much fresh memory again as the items hold.
void gather_in_place(std::vector<CollectionNode> &items, const std::vector<std::size_t> &order) {
  std::vector<std::size_t> from = order;
  std::vector<bool> placed(items.size());
  for (const std::size_t k : order) {
    placed[k] = true;
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!placed[k]) {
      from.push_back(k);
    }
  }
  std::vector<bool> done(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (done[i] || from[i] == i) {
      continue;
    }
    CollectionNode held = std::move(items[i]);
    for (std::size_t j = i;;) {
      done[j] = true;
      const std::size_t k = from[j];
      if (k == i) {
        items[j] = std::move(held);
        break;
      }
      items[j] = std::move(items[k]);
      j = k;
    }
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(order.size()), items.end());
}

// Files are independent, so large collections are parsed on a few threads, and each folder's
// requests are then sorted and made into its items there too; results are used in walk order,
// so the outcome does not depend on the threads.
std::expected<std::vector<FolderRequests>, Error>
read_candidates(Walk &walk, const ItemContext &context, std::vector<SkippedFile> &warnings,
                std::vector<SkippedFile> &repeated_keys) {
  const auto &paths = walk.candidates;
  SlotsMadeInPlace<Parsed> parsed(paths.size());
  std::vector<FolderRequests> folders;
  folders.reserve(walk.members.size());
  // Each candidate's folder and its slot there.
  std::vector<std::size_t> folder_of(paths.size()), slot_of(paths.size());
  for (const auto &[key, members] : walk.members) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      folder_of[members[k]] = folders.size();
      slot_of[members[k]] = k;
    }
    folders.push_back({&key, false, {}, {}, {}});
  }
  // A folder's slots are made by the thread that first meets one of its files: made up front,
  // ten thousand requests touched every fresh page on one thread before the others began.
  // The threads read a folder's files side by side, so the one that enters a folder also makes
  // the next folder's slots while the others read on: waiting at each folder for the slots
  // left each reading thread idle for a fifth of the read.
  const std::unique_ptr<std::atomic<SlotsState>[]> slots(
      new std::atomic<SlotsState>[folders.size()]);
  std::vector<std::size_t> next_in_walk(folders.size(), folders.size());
  for (std::size_t i = 1; i < paths.size(); ++i) {
    if (folder_of[i] != folder_of[i - 1]) {
      next_in_walk[folder_of[i - 1]] = folder_of[i];
    }
  }
  const auto make_slots = [&](std::size_t f, bool wait) {
    std::atomic<SlotsState> &state = slots[f];
    SlotsState seen = SlotsState::none;
    if (state.compare_exchange_strong(seen, SlotsState::making, std::memory_order_acquire)) {
      FolderRequests &out = folders[f];
      const std::size_t count = walk.members.at(*out.key).size();
      out.items.resize(count);
      out.seqs.resize(count);
      out.holds.resize(count, SlotHolds::nothing);
      state.store(SlotsState::made, std::memory_order_release);
      state.notify_all();
      return;
    }
    while (wait && seen != SlotsState::made) {
      state.wait(seen, std::memory_order_acquire);
      seen = state.load(std::memory_order_acquire);
    }
  };
  const std::size_t threads = reading_threads(paths.size() / 64 + 1);
  std::atomic<std::size_t> next_file{0};
  std::atomic<std::size_t> next_folder{0};
  std::barrier all_read(static_cast<std::ptrdiff_t>(threads));
  const auto work = [&] {
    // Files are taken in walk order, so a thread mostly meets one folder's files in a row.
    platform::FolderReader folder;
    const std::string *folder_key = nullptr;
    std::string text;
    for (std::size_t i; (i = next_file.fetch_add(1)) < paths.size();) {
      if (!folder_key || *folder_key != walk.candidate_keys[i]) {
        folder_key = &walk.candidate_keys[i];
        folder = platform::FolderReader(paths[i].parent_path());
        make_slots(folder_of[i], true);
        if (const std::size_t next = next_in_walk[folder_of[i]]; next < folders.size()) {
          make_slots(next, false);
        }
      }
      FolderRequests &out = folders[folder_of[i]];
      const std::size_t k = slot_of[i];
      parse_candidate(folder, paths[i], *context.inherited[i], context, text, parsed.make(i),
                      {std::get<RequestItem>(out.items[k]), out.seqs[k], out.holds[k]});
    }
    // A folder is put together once every file is read.
    all_read.arrive_and_wait();
    auto member_lists = walk.members.begin();
    std::size_t at = 0;
    for (std::size_t f; (f = next_folder.fetch_add(1)) < folders.size();) {
      std::advance(member_lists, static_cast<std::ptrdiff_t>(f - at));
      at = f;
      const std::vector<std::size_t> &members = member_lists->second;
      FolderRequests &out = folders[f];
      std::vector<std::size_t> order;
      for (std::size_t k = 0; k < out.holds.size(); ++k) {
        if (out.holds[k] != SlotHolds::nothing) {
          order.push_back(k);
        }
      }
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return out.seqs[a] != out.seqs[b] ? out.seqs[a] < out.seqs[b]
                                          : paths[members[a]] < paths[members[b]];
      });
      out.any = !order.empty();
      std::erase_if(order, [&](std::size_t k) { return out.holds[k] != SlotHolds::item; });
      std::vector<std::int64_t> seqs;
      seqs.reserve(order.size());
      for (const std::size_t k : order) {
        seqs.push_back(out.seqs[k]);
      }
      out.seqs = std::move(seqs);
      out.holds = {};
      gather_in_place(out.items, order);
    }
  };
  run_on_threads(threads, work);
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    Parsed &result = parsed[i];
    if (!result.fatal.empty()) {
      return std::unexpected(result.fatal);
    }
    if (result.skip_reason) {
      skip(walk, paths[i], std::move(*result.skip_reason));
    }
    for (std::string &problem : result.warnings) {
      warnings.push_back({paths[i].string(), std::move(problem)});
    }
    if (result.query_taken) {
      warnings.push_back({paths[i].string(), std::move(*result.query_taken), true});
    }
    for (std::string &problem : result.example_problems) {
      repeated_keys.push_back({paths[i].string(), std::move(problem)});
    }
  }
  return folders;
}

std::string last_segment(std::string_view key);

// The auth a folder's requests inherit: the collection's, then each folder's on the way down,
// marked with the name of the one that gives it (a folder that says inherit passes it on).
AuthState inherited_auth(const Walk &walk, const std::string &key, AuthState inherited) {
  if (key == ".") {
    return inherited;
  }
  for (std::size_t start = 0; start <= key.size();) {
    const std::size_t end = std::min(key.find('/', start), key.size());
    const std::string prefix = key.substr(0, end);
    const auto file = walk.folder_files.find(prefix);
    start = end + 1;
    if (file != walk.folder_files.end() && file->second.request && file->second.request->auth) {
      inherited = auth_from_block(file->second.request->auth, inherited);
      if (!inherited.inherited_from)
        inherited.inherited_from =
            AuthOrigin{folder_name_of(file->second.info.name, last_segment(prefix))};
    }
  }
  return inherited;
}

std::expected<void, Error> walk_collection_folder(Walk &walk, const fs::path &folder) {
  std::error_code ec;
  if (folder != walk.root) {
    const fs::path file = folder / "folder.yml";
    walk.folders.push_back({folder_key(walk.root, folder), folder, fs::is_regular_file(file, ec)});
    if (walk.folders.back().folder_file) {
      auto text = read_utf8_file(file);
      // An emptied file reads as no settings at all: said, as an empty request file is.
      if (text && is_blank(*text))
        skip(walk, file, std::string(empty_folder_file));
      auto record = text ? folder_file_from_text(*text)
                         : std::expected<FolderFile, Error>(std::unexpected(
                               yaml::yaml_error_from_message(text.error().message)));
      if (record) {
        walk.folder_files[folder_key(walk.root, folder)] = std::move(*record);
      } else {
        std::fprintf(stderr, "Skipping invalid %s\n", file.string().c_str());
        walk.skipped.push_back({file.string(), record.error().text()});
      }
    }
  }
  fs::directory_iterator it(folder, ec);
  if (ec) {
    return std::unexpected("Can't read " + folder.string() + ": " + ec.message());
  }
  std::optional<std::string> key;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      return std::unexpected("Can't read entry: " + ec.message());
    }
    const fs::directory_entry &entry = *it;
    std::error_code entry_ec;
    const fs::path &path = entry.path();
    const std::string name = path.filename().string();
    if (entry.is_symlink(entry_ec)) {
      // Said only where it stands for a request file or a folder the walk would have read, or
      // for what may have been one: a link whose target is gone.
      const bool hidden = name == "environments" || name == "node_modules" || name.starts_with('.');
      const bool dangling = !fs::exists(entry.status(entry_ec));
      if (!hidden && (is_request_candidate(path) || entry.is_directory(entry_ec) || dangling))
        skip(walk, path, std::string(link_left_out));
      continue;
    }
    if (entry.is_directory(entry_ec)) {
      if (name == "environments" || name == "node_modules" || name.starts_with('.')) {
        continue;
      }
      if (walk.deferred) {
        walk.deferred->push_back({path, walk.candidates.size(), walk.skipped.size()});
      } else if (auto ok = walk_collection_folder(walk, path); !ok) {
        return ok;
      }
      continue;
    }
    if (!is_request_candidate(path)) {
      continue;
    }
    if (!key) {
      key = folder_key(walk.root, folder);
    }
    walk.candidates.push_back(path);
    walk.candidate_keys.push_back(*key);
  }
  return {};
}

// The top folder's subfolders are walked on a few threads and their parts joined in walk order,
// so the result is the one walk's.
std::expected<void, Error> walk_collection(Walk &walk) {
  walk.deferred.emplace();
  SELVOR_TRY(walk_collection_folder(walk, walk.root));
  const std::vector<Walk::Deferred> deferred = std::move(*walk.deferred);
  walk.deferred.reset();
  std::vector<Walk> parts(deferred.size());
  std::vector<std::expected<void, Error>> outcomes(deferred.size());
  std::atomic<std::size_t> next{0};
  run_on_threads(reading_threads(deferred.size()), [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < deferred.size();) {
      parts[i].root = walk.root;
      outcomes[i] = walk_collection_folder(parts[i], deferred[i].folder);
    }
  });
  Walk joined;
  joined.root = walk.root;
  joined.folder_files = std::move(walk.folder_files);
  joined.folders = std::move(walk.folders);
  std::size_t candidates_from = 0;
  std::size_t skipped_from = 0;
  const auto take_top = [&](std::size_t candidates_to, std::size_t skipped_to) {
    for (; candidates_from < candidates_to; ++candidates_from) {
      joined.candidates.push_back(std::move(walk.candidates[candidates_from]));
      joined.candidate_keys.push_back(std::move(walk.candidate_keys[candidates_from]));
    }
    for (; skipped_from < skipped_to; ++skipped_from) {
      joined.skipped.push_back(std::move(walk.skipped[skipped_from]));
    }
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SELVOR_TRY(std::move(outcomes[i]));
    take_top(deferred[i].candidates, deferred[i].skipped);
    Walk &part = parts[i];
    std::ranges::move(part.candidates, std::back_inserter(joined.candidates));
    std::ranges::move(part.candidate_keys, std::back_inserter(joined.candidate_keys));
    std::ranges::move(part.skipped, std::back_inserter(joined.skipped));
    std::ranges::move(part.folders, std::back_inserter(joined.folders));
    joined.folder_files.merge(part.folder_files);
  }
  take_top(walk.candidates.size(), walk.skipped.size());
  std::vector<std::size_t> *members = nullptr;
  for (std::size_t i = 0; i < joined.candidates.size(); ++i) {
    // A folder's files come one after another.
    if (i == 0 || joined.candidate_keys[i] != joined.candidate_keys[i - 1]) {
      members = &joined.members[joined.candidate_keys[i]];
    }
    members->push_back(i);
  }
  walk = std::move(joined);
  return {};
}

std::vector<EnvVar> scope_variables(const std::vector<OcEnvVar> &top,
                                    const std::optional<OcRequestDefaults> &request) {
  if (!top.empty()) {
    return env_vars_from_rows(top);
  }
  return request ? env_vars_from_rows(request->variables) : std::vector<EnvVar>{};
}

void collect_folder_ids(const std::vector<CollectionNode> &items,
                        std::set<std::string, std::less<>> &ids) {
  for (const auto &node : items)
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      ids.insert(folder->id);
      collect_folder_ids(folder->children, ids);
    }
}

std::string last_segment(std::string_view key) {
  const auto slash = key.rfind('/');
  return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

// Puts each level in the order its `seq` numbers give, folders among requests, as a save
// numbers them: without this, folders came back in name order and the arranged order was lost.
// Items without a number keep their places after the numbered ones.
// The requests of one level: where they begin among its items, and their `seq` numbers.
struct LevelRequests {
  std::size_t from = 0;
  const std::vector<std::int64_t> *seqs = nullptr;
};

void order_by_seq(std::vector<CollectionNode> &items, const std::string &key, const Walk &walk,
                  const std::map<std::string, LevelRequests, std::less<>> &requests) {
  constexpr auto unnumbered = std::numeric_limits<std::int64_t>::max();
  const auto level = requests.find(key);
  const LevelRequests *own = level == requests.end() ? nullptr : &level->second;
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::int64_t seq = unnumbered;
    if (auto *folder = std::get_if<FolderNode>(&items[i])) {
      const std::string folder_key = folder->id.substr(folder_id_prefix.size());
      order_by_seq(folder->children, folder_key, walk, requests);
      const auto file = walk.folder_files.find(folder_key);
      if (file != walk.folder_files.end() && file->second.info.seq) {
        seq = *file->second.info.seq;
      }
    } else if (own && i >= own->from && i - own->from < own->seqs->size()) {
      seq = (*own->seqs)[i - own->from];
    }
    keys.emplace_back(seq, i);
  }
  if (std::is_sorted(keys.begin(), keys.end())) {
    return;
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<CollectionNode> sorted;
  sorted.reserve(items.size());
  for (const auto &key : keys) {
    sorted.push_back(std::move(items[key.second]));
  }
  items = std::move(sorted);
}

} // namespace

std::expected<CollectionFolderContents, Error> read_collection_folder(const fs::path &input,
                                                                      EmptyFolder empty) {
  std::error_code ec;
  const fs::path folder = fs::canonical(input, ec);
  if (ec) {
    return std::unexpected("Can't open folder: " + ec.message());
  }
  if (!fs::is_directory(folder, ec)) {
    return std::unexpected(std::string("Path is not a folder"));
  }
  fs::path item_root = folder;
  if (fs::is_directory(folder / ".selvor", ec)) {
    item_root = folder / ".selvor";
  }
  const fs::path root_file = folder / "opencollection.yml";
  if (!fs::exists(root_file, ec) || fs::is_directory(root_file, ec)) {
    return std::unexpected(
        std::string("Not an OpenCollection folder (missing opencollection.yml)"));
  }
  auto root_text = read_utf8_file(root_file);
  if (!root_text) {
    return std::unexpected("Can't read opencollection.yml: " + root_text.error().message);
  }
  auto root = collection_root_from_text(*root_text);
  if (!root) {
    return std::unexpected("Invalid opencollection.yml: " + root.error().text());
  }
  LibraryCollection collection;
  if (root->request && root->request->auth) {
    collection.auth = auth_from_block(root->request->auth, AuthState{});
    // The collection's own: an `inherit` there has nothing above it.
    collection.auth.inherited_from.reset();
  }
  const std::string folder_name = folder.filename().string();
  collection.name = root->info ? folder_name_of(root->info->name, "") : std::string();
  if (collection.name.empty()) {
    collection.name =
        folder_name.empty() || !is_valid_utf8(folder_name) ? "Collection" : folder_name;
  }
  Walk walk;
  walk.root = item_root;
  SELVOR_TRY(walk_collection(walk));
  const ScriptSyntax unstated = unstated_script_syntax(*root_text);
  // Requests become items on the reading threads, so each folder's auth is known first.
  std::map<std::string, AuthState> folder_auth;
  ItemContext context{{}, unstated, item_root};
  context.inherited.reserve(walk.candidates.size());
  AuthState from_collection = collection.auth;
  from_collection.inherited_from = AuthOrigin{collection.name};
  for (const auto &key : walk.candidate_keys) {
    auto at = folder_auth.find(key);
    if (at == folder_auth.end()) {
      at = folder_auth.emplace(key, inherited_auth(walk, key, from_collection)).first;
    }
    context.inherited.push_back(&at->second);
  }
  std::vector<SkippedFile> warnings;
  note_auth_problems(root->request, root_file, warnings);
  for (const auto &[key, file] : walk.folder_files) {
    note_auth_problems(file.request, item_root / key / "folder.yml", warnings);
  }
  std::vector<SkippedFile> repeated_keys;
  // A repeated key the record does not read passes its reading, yet the file cannot be
  // written back: said now, not first by a save that leaves it as it is.
  if (auto tree = yaml::parse_yaml_text(*root_text)) {
    if (auto ok = yaml::check_document_tree(*tree); !ok) {
      repeated_keys.push_back(
          {root_file.string(), "a key is repeated: " + ok.error().text() + "; it is not read"});
    }
  }
  auto groups = SELVOR_TRY(read_candidates(walk, context, warnings, repeated_keys));
  std::erase_if(groups, [](const FolderRequests &g) { return !g.any; });
  constexpr std::string_view none_found = "No OpenCollection HTTP request .yml files found";
  if (groups.empty() && empty == EmptyFolder::refused) {
    return std::unexpected(std::string(none_found));
  }
  collection.id = "project-" + id_slug(collection.name);
  collection.variables = scope_variables(root->variables, root->request);
  collection.runtime = scope_runtime_from_file(root->runtime, root->request, unstated);

  CollectionFolderContents contents;
  if (is_blank(*root_text)) {
    std::fprintf(stderr, "Skipping %s: %s\n", root_file.string().c_str(),
                 std::string(empty_collection_file).c_str());
    contents.skipped.push_back({root_file.string(), std::string(empty_collection_file)});
  }
  std::ranges::move(walk.skipped, std::back_inserter(contents.skipped));
  for (const SkippedFile &w : warnings) {
    std::fprintf(stderr,
                 w.query_taken ? "Reading %s: %s\n"
                               : "Reading %s with part of its auth left out: %s\n",
                 w.path.c_str(), w.reason.c_str());
  }
  for (SkippedFile &w : repeated_keys) {
    std::fprintf(stderr, "Reading %s: %s\n", w.path.c_str(), w.reason.c_str());
    warnings.push_back(std::move(w));
  }
  contents.warnings = std::move(warnings);
  collection.environments = read_environments(folder, contents.skipped);

  // Only a folder's number can move it from where the walk puts it.
  const bool folders_numbered =
      std::any_of(walk.folder_files.begin(), walk.folder_files.end(),
                  [](const auto &file) { return file.second.info.seq.has_value(); });
  // Each level's requests come from one folder's group, side by side: their numbers are taken
  // from the group rather than looked up by id, which copied and hashed ten thousand ids on one
  // thread once the reading threads were done.
  std::map<std::string, LevelRequests, std::less<>> level_requests;
  // The children of the folder with this key, made with the folders above it when missing.
  const auto folder_list = [&](const std::string &key) {
    std::vector<CollectionNode> *target = &collection.items;
    if (key != ".") {
      std::string prefix;
      std::size_t start = 0;
      while (start <= key.size()) {
        const std::size_t end = std::min(key.find('/', start), key.size());
        prefix = key.substr(0, end);
        start = end + 1;
        const std::string id = std::string(folder_id_prefix) + prefix;
        const auto file = walk.folder_files.find(prefix);
        const FolderFile *folder_file = file == walk.folder_files.end() ? nullptr : &file->second;
        auto it = std::find_if(target->begin(), target->end(), [&](const CollectionNode &node) {
          const auto *f = std::get_if<FolderNode>(&node);
          return f && f->id == id;
        });
        if (it == target->end()) {
          FolderNode created;
          created.id = id;
          created.name = folder_file ? folder_name_of(folder_file->info.name, last_segment(prefix))
                                     : last_segment(prefix);
          target->push_back(std::move(created));
          it = std::prev(target->end());
        }
        auto &node = std::get<FolderNode>(*it);
        if (folder_file) {
          if (node.variables.empty()) {
            node.variables = scope_variables(folder_file->variables, folder_file->request);
          }
          if (node.runtime.empty()) {
            node.runtime =
                scope_runtime_from_file(folder_file->runtime, folder_file->request, unstated);
          }
        }
        target = &node.children;
      }
    }
    return target;
  };
  for (auto &group : groups) {
    const std::string &key = *group.key;
    std::vector<CollectionNode> *target = folder_list(key);
    contents.request_count += group.items.size();
    if (folders_numbered) {
      level_requests[key] = {target->size(), &group.seqs};
    }
    if (target->empty()) {
      *target = std::move(group.items);
    } else {
      target->insert(target->end(), std::make_move_iterator(group.items.begin()),
                     std::make_move_iterator(group.items.end()));
    }
  }
  if (contents.request_count == 0 && empty == EmptyFolder::refused) {
    return std::unexpected(std::string(none_found));
  }
  // A folder with no request below it is still the user's: with its folder.yml (a folder made
  // in the window has one) it is shown empty; without one it is said to be left out.
  std::ranges::sort(walk.folders);
  for (const auto &walked : walk.folders)
    if (walk.folder_files.contains(walked.key))
      folder_list(walked.key);
  std::set<std::string, std::less<>> shown;
  collect_folder_ids(collection.items, shown);
  for (const auto &[key, path, folder_file] : walk.folders)
    if (!folder_file && !shown.contains(std::string(folder_id_prefix) + key)) {
      std::fprintf(stderr, "Skipping %s: %s\n", path.string().c_str(),
                   std::string(no_request_in_folder).c_str());
      contents.skipped.push_back({path.string(), std::string(no_request_in_folder)});
    }
  if (folders_numbered) {
    order_by_seq(collection.items, ".", walk, level_requests);
  }
  contents.linked_path = folder.string();
  contents.collections.push_back(std::move(collection));
  return contents;
}

namespace {

std::expected<void, Error> scan_collection_tree(const fs::path &folder, CollectionScan &scan,
                                                std::set<fs::path> &visited,
                                                const std::atomic<bool> *cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) {
    return std::unexpected(Error("cancelled"));
  }
  const std::string name = folder.filename().string();
  if (name == ".git" || name == ".selvor" || name == "node_modules") {
    return {};
  }
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  if (ec) {
    return {};
  }
  // A link back into the tree is entered once.
  if (!visited.insert(real).second) {
    return {};
  }
  const fs::path root_file = folder / "opencollection.yml";
  if (fs::exists(root_file, ec) && !fs::is_directory(root_file, ec)) {
    const std::string path = folder.string();
    if (std::any_of(scan.found.begin(), scan.found.end(),
                    [&](const FoundCollection &f) { return f.path == path; })) {
      return {};
    }
    std::optional<std::string> collection_name;
    const auto size = fs::file_size(root_file, ec);
    if (!ec && size <= 262144) {
      if (auto text = read_utf8_file(root_file)) {
        if (auto node = yaml::parse_yaml_document(*text); node && node->is_mapping()) {
          const YamlNode *info = node->find("info");
          const YamlNode *value = info && info->is_mapping() ? info->find("name") : nullptr;
          if (value && value->is_string() && !is_blank(value->text)) {
            collection_name = value->text;
          }
        }
      }
    }
    if (collection_name) {
      scan.found.push_back({path, *collection_name});
    } else {
      scan.problems.push_back(path);
    }
    return {};
  }
  // A folder that cannot be listed is passed over, so one locked folder spoils nothing.
  fs::directory_iterator it(folder, ec);
  if (ec) {
    return {};
  }
  std::vector<fs::path> subfolders;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      break;
    }
    // Links are not followed: they could lead out of the chosen folder or round in a loop.
    std::error_code entry_ec;
    if (it->is_directory(entry_ec) && !it->is_symlink(entry_ec)) {
      subfolders.push_back(it->path());
    }
  }
  for (const auto &sub : subfolders) {
    if (auto ok = scan_collection_tree(sub, scan, visited, cancel); !ok) {
      return ok;
    }
  }
  return {};
}

} // namespace

std::expected<CollectionScan, Error> scan_for_collections(const fs::path &input,
                                                          const std::atomic<bool> *cancel) {
  std::error_code ec;
  // Absolute, not canonical: a folder chosen through a link keeps the path the user chose,
  // and so do the collections found and linked below it.
  const fs::path folder = fs::absolute(input, ec);
  if (ec) {
    return std::unexpected(ec.message());
  }
  // A chosen folder that has gone meanwhile is said as such, not as a folder with nothing in it.
  if ((void)fs::canonical(folder, ec); ec) {
    return std::unexpected(ec.message());
  }
  CollectionScan scan;
  std::set<fs::path> visited;
  SELVOR_TRY(scan_collection_tree(folder, scan, visited, cancel));
  std::sort(scan.found.begin(), scan.found.end(),
            [](const FoundCollection &a, const FoundCollection &b) {
              return fs::path(a.path) < fs::path(b.path);
            });
  std::sort(scan.problems.begin(), scan.problems.end(),
            [](const std::string &a, const std::string &b) { return fs::path(a) < fs::path(b); });
  return scan;
}

} // namespace selvor::opencollection
