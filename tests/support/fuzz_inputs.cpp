/*
 * Produces repeatable fuzz inputs and loads fixture files that can serve as their seed texts.
 * Every random choice draws from the one generator, so an input depends on the seed and on all
 * calls before it.
 */
#include "support/fuzz_inputs.h"

#include "support/process.h"

#include <algorithm>

namespace support {

// Empty lists get one entry each, because the picks below take a remainder by the list's size.
FuzzInputs::FuzzInputs(std::vector<std::string> pieces, std::vector<std::string> seeds,
                       std::uint32_t seed)
    : pieces_(std::move(pieces)), seeds_(std::move(seeds)), random_(seed) {
  if (pieces_.empty())
    pieces_.emplace_back(" ");
  if (seeds_.empty())
    seeds_.emplace_back();
}

// The first call generates, the second mutates, and so on in turn.
std::string FuzzInputs::next() { return (count_++ % 2 == 0) ? generated() : mutated(); }

std::string FuzzInputs::generated() {
  std::string out;
  const int n = std::uniform_int_distribution<int>(1, 40)(random_);
  for (int i = 0; i < n; ++i)
    out += pieces_[random_() % pieces_.size()];
  return out;
}

std::string FuzzInputs::mutated() {
  std::string out = seeds_[random_() % seeds_.size()];
  const int edits = std::uniform_int_distribution<int>(1, 8)(random_);
  for (int i = 0; i < edits; ++i) {
    // May equal the size, so edits can also happen at the end; flipping a byte needs the check
    // below.
    const std::size_t at = out.empty() ? 0 : random_() % (out.size() + 1);
    switch (random_() % 6) {
    case 0: // flip a byte
      if (at < out.size())
        out[at] = static_cast<char>(random_() & 0xff);
      break;
    case 1: // insert a byte
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(random_()));
      break;
    case 2: // drop a run
      out.erase(at, random_() % 16);
      break;
    case 3: // splice a piece
      out.insert(at, pieces_[random_() % pieces_.size()]);
      break;
    case 4: { // double a run
      // Up to 63 bytes, fewer near the end. For "abcdef", position 2 and length 3 give
      // "abcdecdef".
      const std::string run = out.substr(at, random_() % 64);
      out.insert(at, run);
      break;
    }
    default: // cut here
      out.resize(at);
      break;
    }
  }
  return out;
}

std::vector<std::string> fixture_texts(const std::filesystem::path &folder,
                                       const std::vector<std::string> &suffixes,
                                       std::size_t at_most) {
  std::vector<std::filesystem::path> paths;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    for (const auto &suffix : suffixes)
      if (entry.is_regular_file() && name.ends_with(suffix))
        paths.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting comes before the cut to keep the same files chosen
  // on each run.
  std::sort(paths.begin(), paths.end());
  if (paths.size() > at_most)
    paths.resize(at_most);
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto &path : paths)
    texts.push_back(read_text_file(path));
  return texts;
}

} // namespace support
