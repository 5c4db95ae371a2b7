#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace support {

// Seeded inputs for the fuzz tests: every other one built from random pieces, the rest a seed
// text with bytes flipped, inserted or dropped, pieces spliced in and runs doubled or cut.
// The same seed gives the same inputs, so a failure reproduces.
class FuzzInputs {
public:
  FuzzInputs(std::vector<std::string> pieces, std::vector<std::string> seeds,
             std::uint32_t seed = 20240601);
  std::string next();

private:
  std::string generated();
  std::string mutated();

  std::vector<std::string> pieces_;
  std::vector<std::string> seeds_;
  std::mt19937 random_;
  std::size_t count_ = 0;
};

// The texts of the files under a folder whose names end in one of the suffixes, sorted by path.
std::vector<std::string> fixture_texts(const std::filesystem::path &folder,
                                       const std::vector<std::string> &suffixes,
                                       std::size_t at_most = 64);

} // namespace support
