#pragma once

#include "domain/records/header_pair.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace selvor {

// Raw-DEFLATE bytes of a parked or recorded body, in memory or in a scratch file.
struct StoredBodyData {
  std::variant<std::string, std::filesystem::path> content;
};
using StoredBody = std::shared_ptr<const StoredBodyData>;

struct StoredBodies {
  StoredBody text;
  StoredBody raw;
};

// Raw DEFLATE at a zlib level; the result grows as it is written, never to the size of
// the input beside it.
std::string deflate_raw(std::string_view bytes, int level);
// Raw DEFLATE at level 1, and back (an unreadable stream inflates to what came out of it).
std::string deflate_fast(std::string_view bytes);
std::string inflate_body(std::string_view compressed);

// A folder for this process under the system's temporary folder ("selvor-runner/..."),
// made on first use; none when it cannot be made.
const std::optional<std::filesystem::path> &runner_scratch_dir();

// Moves compressed bytes into a new file of `folder`; they stay in memory without a folder
// or when writing fails.
StoredBody spill_body_to_file(std::string compressed,
                              const std::optional<std::filesystem::path> &folder);
std::string read_stored_body(const StoredBody &body);

std::optional<StoredBodies> compress_response_bodies(std::string_view text,
                                                     std::optional<std::string_view> raw);

struct RestoredBody {
  std::string text;
  std::optional<std::string> raw;
};
RestoredBody restore_response_bodies(const StoredBodies &stored);

// A run's table of stored bodies, shared by its request tasks.
class RunnerBodyTable {
public:
  explicit RunnerBodyTable(std::optional<std::filesystem::path> folder = runner_scratch_dir())
      : folder_(std::move(folder)) {}

  StoredBodies store(const std::vector<HeaderPair> &headers, std::string_view text,
                     std::optional<std::string_view> raw);

private:
  std::mutex mutex_;
  std::map<std::pair<std::uint64_t, std::size_t>, StoredBody> bodies_;
  std::optional<std::filesystem::path> folder_;
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);
// SipHash with `c_rounds` compression and `d_rounds` finalisation rounds.
std::uint64_t siphash(std::string_view bytes, std::uint64_t k0, std::uint64_t k1, int c_rounds,
                      int d_rounds);

} // namespace selvor
