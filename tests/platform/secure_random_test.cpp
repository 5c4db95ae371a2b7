#include "platform/secure_random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(SecureRandom, FillsLargeBuffersAndDiffersBetweenCalls) {
  std::vector<std::uint8_t> a(1 << 20), b(1 << 20);
  selvor::platform::fill_secure_random(a);
  selvor::platform::fill_secure_random(b);
  EXPECT_NE(a, b);
  std::array<int, 256> seen{};
  for (auto byte : a)
    ++seen[byte];
  for (int count : seen)
    EXPECT_GT(count, 3000);                 // about 4096 each for a uniform source
  selvor::platform::fill_secure_random({}); // nothing to fill is fine
}

} // namespace
