// A map keeps its entries in insertion order and finds each by its key, small (searched by
// key) or large (through its index), as it grows past the few, shrinks back and grows again.
#include "scrivel/types/script_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scrivel {
namespace {

// The same operations on a list of pairs, searched one by one.
struct Model {
  std::vector<std::pair<std::string, std::int64_t>> rows;
  std::pair<std::string, std::int64_t> *find(const std::string &k) {
    for (auto &r : rows)
      if (r.first == k)
        return &r;
    return nullptr;
  }
};

void expect_same(const ScriptMap &m, Model &model, const std::string &when) {
  ASSERT_EQ(m.size(), model.rows.size()) << when;
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    EXPECT_EQ(m.entries()[i].key.view(), model.rows[i].first) << when;
    const Dynamic *v = m.find(model.rows[i].first);
    ASSERT_NE(v, nullptr) << when << ": " << model.rows[i].first;
    EXPECT_EQ(v->as_int(), model.rows[i].second) << when;
  }
}

TEST(ScriptMap, MatchesAListOfPairsThroughGrowingRemovingAndCopying) {
  ScriptMap m;
  Model model;
  std::uint64_t seed = 12345;
  auto next = [&seed](std::uint64_t bound) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % bound;
  };
  // Phases of mostly sets, then mostly removes, so the size crosses the few both ways.
  for (int round = 0; round < 6; ++round) {
    const bool growing = round % 2 == 0;
    const std::uint64_t keys = round < 2 ? 12 : 300;
    for (int step = 0; step < 600; ++step) {
      const std::string key = "k" + std::to_string(next(keys));
      const auto value = static_cast<std::int64_t>(next(1000));
      if (next(10) < (growing ? 8u : 2u)) {
        m.set(ImmutableString(key), Dynamic::from_int(value));
        if (auto *row = model.find(key))
          row->second = value;
        else
          model.rows.emplace_back(key, value);
      } else {
        const bool had = model.find(key) != nullptr;
        EXPECT_EQ(m.remove(key), had) << key;
        std::erase_if(model.rows, [&](const auto &r) { return r.first == key; });
      }
      EXPECT_EQ(m.find("absent") == nullptr, true);
    }
    expect_same(m, model, "round " + std::to_string(round));
    ScriptMap copy = m.clone();
    expect_same(copy, model, "copy of round " + std::to_string(round));
    ScriptMap moved = std::move(copy);
    expect_same(moved, model, "moved copy of round " + std::to_string(round));
    // A map moved from is empty and still searchable: its index went with its entries.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    EXPECT_EQ(copy.size(), 0u);
    // NOLINTNEXTLINE(bugprone-use-after-move)
    EXPECT_EQ(copy.find(model.rows.empty() ? "x" : model.rows[0].first), nullptr);
  }
}

} // namespace
} // namespace scrivel
