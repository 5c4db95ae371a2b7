// The value meter counts what the values made on its thread hold: the slots of arrays and maps
// as their blocks are made and freed, whatever made them, and the bytes of texts.
#include "scrivel/types/dynamic.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/value_meter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace scrivel {
namespace {

// Reserves first so that the pushes need not grow the block: the meter counts slots, and a grown
// block may have more than n.
Dynamic array_of(std::size_t n) {
  Array a;
  a.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    a.push_back(Dynamic::from_int(static_cast<std::int64_t>(i)));
  return Dynamic::from_array(std::move(a));
}

// The keys are distinct, so n entries are really stored.
Dynamic map_of(std::size_t n) {
  ScriptMap m;
  m.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    m.set(ImmutableString("k" + std::to_string(i)), Dynamic::from_int(1));
  return Dynamic::from_map(std::move(m));
}

TEST(ValueMeter, CountsTheSlotsOfArraysAndMapsWhileTheyAreHeld) {
  struct Case {
    const char *name;
    std::function<Dynamic()> make;
    std::uint64_t items;
  };
  const Case cases[] = {
      {"an array", [] { return array_of(100); }, 100},
      {"a map, more than the linear few", [] { return map_of(20); }, 20},
      {"a map inside an array",
       [] {
         // Two slots here, five in the map and three in the inner array make 10.
         Array a;
         a.reserve(2);
         a.push_back(map_of(5));
         a.push_back(array_of(3));
         return Dynamic::from_array(std::move(a));
       },
       10},
      {"a copy holds slots of its own",
       [] {
         // The clone has a block of its own, so 4 and 4 and the array's 2 make 10.
         Dynamic m = map_of(4);
         Array a;
         a.reserve(2);
         a.push_back(m.clone());
         a.push_back(std::move(m));
         return Dynamic::from_array(std::move(a));
       },
       10},
      {"a reference cell holds what it wraps", [] { return Dynamic::make_reference(array_of(7)); },
       7},
  };
  for (const auto &c : cases) {
    ValueMeter meter;
    {
      // Declared before v, so v is destroyed while the meter is still in place and its slots are
      // taken off again.
      const ValueMeterScope metered(&meter);
      Dynamic v = c.make();
      EXPECT_EQ(meter.items, c.items) << c.name;
    }
    EXPECT_EQ(meter.items, 0u) << c.name;
  }
}

TEST(ValueMeter, CountsNothingUnsetAndNeverGoesBelowZero) {
  ValueMeter meter;
  const ValueMeterScope metered(&meter);
  Dynamic before_counting;
  {
    // Takes the meter away for this block; the outer one is back in force afterwards, as the count
    // of 10 below shows.
    const ValueMeterScope unmetered(nullptr);
    before_counting = array_of(50);
    EXPECT_EQ(meter.items, 0u);
  }
  Dynamic counted = array_of(10);
  Dynamic text = Dynamic::from_text("twelve bytes");
  EXPECT_EQ(meter.items, 10u);
  EXPECT_EQ(meter.text_bytes, 12u);
  // Frees 50 slots that were never counted while the count is 10. It must stop at 0, since an
  // unsigned count would otherwise wrap to a huge number.
  before_counting.clear();
  EXPECT_EQ(meter.items, 0u);
}

} // namespace
} // namespace scrivel
