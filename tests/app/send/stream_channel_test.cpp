// The streamed body's channel: the main thread reads what came so far while the transfer
// thread keeps appending, also past the room made for it.
#include "app/send/stream_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace selvor::send {
namespace {

// The byte at `i` of the body the writer sends.
char byte_at(std::size_t i) { return static_cast<char>('a' + (i * 7 + i / 4096) % 26); }

TEST(StreamChannel, ReadsSeeAPrefixOfTheBodyWhileItGrowsPastItsRoom) {
  for (std::size_t room : {std::size_t{0}, std::size_t{1} << 16}) {
    StreamChannel channel;
    channel.reserve_body(room); // far smaller than the body: appends move it
    constexpr std::size_t piece = 4096, pieces = 2048;
    std::atomic<bool> done = false;
    std::thread writer([&] {
      std::string bytes(piece, ' ');
      for (std::size_t k = 0; k < pieces; ++k) {
        for (std::size_t i = 0; i < piece; ++i)
          bytes[i] = byte_at(k * piece + i);
        channel.append_body(bytes);
      }
      done = true;
    });
    std::size_t reads = 0, longest = 0;
    while (!done || reads == 0) {
      const bool whole = channel.read_body([&](std::string_view seen) {
        for (std::size_t i = longest; i < seen.size(); ++i)
          if (seen[i] != byte_at(i))
            return false;
        longest = std::max(longest, seen.size());
        // Slower than the writer, so that it appends during the read.
        std::this_thread::yield();
        return true;
      });
      ASSERT_TRUE(whole) << "a read saw bytes that were not sent";
      ++reads;
    }
    writer.join();
    const std::string body = channel.take_body();
    ASSERT_EQ(body.size(), piece * pieces);
    for (std::size_t i = 0; i < body.size(); ++i)
      ASSERT_EQ(body[i], byte_at(i)) << "at " << i;
  }
}

} // namespace
} // namespace selvor::send
