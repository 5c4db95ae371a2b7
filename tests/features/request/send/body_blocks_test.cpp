// Large body blocks let go are kept a while for the next large body, which then writes into
// pages the system has backed already.
#include "features/request/send/body_blocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace selvor::send {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t mib = std::size_t{1} << 20;

// Waits until `blocks` keeps nothing; false when it still keeps a block after a long while.
bool kept_nothing_within_a_while(BodyBlocks &blocks) {
  for (int i = 0; i < 1000 && blocks.kept_bytes() > 0; ++i)
    std::this_thread::sleep_for(5ms);
  return blocks.kept_bytes() == 0;
}

TEST(BodyBlocks, ABlockLetGoIsMadeAgainForTheNextLargeBodyOfAboutItsSize) {
  struct Case {
    const char *name;
    std::size_t first, written, next;
    bool reused;
  };
  const std::size_t large = BodyBlocks::kept_from;
  for (const Case &c : {Case{"the same size", 2 * large, 3 * mib, 2 * large, true},
                        Case{"a little smaller", 2 * large, large, 2 * large - mib, true},
                        Case{"half its size", 2 * large, 0, large, true},
                        Case{"larger than it", large, large, large + 1, false},
                        Case{"under half its size", 4 * large, mib, 2 * large - 1, false}}) {
    SCOPED_TRACE(c.name);
    BodyBlocks blocks(1h);
    const char *first_data = nullptr;
    {
      BodyBlock first = blocks.make(c.first);
      ASSERT_GE(first.block->capacity(), c.first);
      EXPECT_EQ(first.backed, 0u) << "a new block has no backed pages";
      first.block->assign(c.written, 'x');
      first_data = first.block->data();
    }
    EXPECT_GE(blocks.kept_bytes(), c.first) << "the block let go is kept";
    const BodyBlock next = blocks.make(c.next);
    ASSERT_GE(next.block->capacity(), c.next);
    EXPECT_TRUE(next.block->empty());
    EXPECT_EQ(next.block->data() == first_data, c.reused);
    EXPECT_EQ(next.backed, c.reused ? c.written : 0);
    EXPECT_EQ(blocks.kept_bytes() == 0, c.reused) << "a block not taken stays kept";
  }
}

TEST(BodyBlocks, OnlyTheLastLargeBlockIsKeptAndOnlyForAWhile) {
  BodyBlocks blocks(50ms);
  blocks.make(mib).block->assign(10, 'x');
  EXPECT_EQ(blocks.kept_bytes(), 0u) << "a small block is freed at once";

  BodyBlock first = blocks.make(BodyBlocks::kept_from);
  BodyBlock second = blocks.make(2 * BodyBlocks::kept_from);
  first.block.reset();
  second.block.reset();
  EXPECT_GE(blocks.kept_bytes(), 2 * BodyBlocks::kept_from) << "the later one replaces the first";
  EXPECT_TRUE(kept_nothing_within_a_while(blocks)) << "a kept block unused is freed";

  // Let go after its keeper is gone: freed where it is let go.
  BodyBlock outliving;
  {
    BodyBlocks gone(1h);
    outliving = gone.make(BodyBlocks::kept_from);
  }
  outliving.block.reset();
}

} // namespace
} // namespace selvor::send
