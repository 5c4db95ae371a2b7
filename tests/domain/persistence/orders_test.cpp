/*
 * Checks that assign_orders returns strictly rising positive orders, keeping stored ones where
 * they fit and replacing those of zero or below.
 */
#include "domain/persistence/orders.h"

#include <gtest/gtest.h>

namespace {

using selvor::persistence::assign_orders;
using V = std::vector<std::int64_t>;

TEST(AssignOrders, KeepsTheLongestRunAndFillsTheGaps) {
  // 5, 3, 4 keeps 3 and 4 and puts 1 in front. In 1000, 0, 1001 nothing fits between the
  // neighbours, so 1001 gives way and becomes 3000.
  const std::pair<V, V> cases[] = {
      {{1000, 0, 3000}, {1000, 2000, 3000}},
      {{1000, 1001, 0}, {1000, 1001, 2001}},
      {{1000, 0, 1001}, {1000, 2000, 3000}},
      {{5, 3, 4}, {1, 3, 4}},
      {{0, 0, 0}, {1000, 2000, 3000}},
      {{7, 7}, {3, 7}},
      {{}, {}},
      {{-5, 10}, {5, 10}},
  };
  for (const auto &[stored, expected] : cases)
    EXPECT_EQ(assign_orders(stored), expected);
}

} // namespace
