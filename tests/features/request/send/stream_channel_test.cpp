// The streamed body's channel: the main thread reads what came so far, as prefixes of the one
// block the transfer thread keeps appending to, also past the room made for it.
#include "features/request/send/stream_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace selvor::send {
namespace {

// The byte at `i` of the body the writer sends.
char byte_at(std::size_t i) { return static_cast<char>('a' + (i * 7 + i / 4096) % 26); }

// Whether `seen` is what was sent, from byte `from` on.
bool is_sent_prefix(std::string_view seen, std::size_t from = 0) {
  for (std::size_t i = from; i < seen.size(); ++i)
    if (seen[i] != byte_at(i))
      return false;
  return true;
}

TEST(StreamChannel, ReadsSeeAPrefixOfTheBodyWhileItGrowsPastItsRoom) {
  constexpr std::size_t piece = 4096, pieces = 2048, total = piece * pieces;
  struct Case {
    const char *name;
    std::size_t room;
    bool moves; // the body outgrows its block
  };
  for (const Case &c : {Case{"no room", 0, true}, Case{"a little room", 1 << 16, true},
                        Case{"room for all", total, false},
                        Case{"room for a large body, its pages backed ahead", 2 * total, false}}) {
    SCOPED_TRACE(c.name);
    StreamChannel channel;
    channel.reserve_body(c.room);
    std::atomic<bool> done = false;
    std::jthread writer([&] { // joined also when a check below fails
      std::string bytes(piece, ' ');
      for (std::size_t k = 0; k < pieces; ++k) {
        for (std::size_t i = 0; i < piece; ++i)
          bytes[i] = byte_at(k * piece + i);
        // Uneven appends, so that some straddle the end of a block.
        const std::size_t cut = (k * 1237) % piece;
        channel.append_body(std::string_view(bytes).substr(0, cut));
        channel.append_body(std::string_view(bytes).substr(cut));
      }
      done = true;
    });
    // A view of each block the body was read in, kept while the writer goes on: its bytes
    // must stay as they were read, also once the body has moved on to a larger block.
    std::vector<SharedBody> held;
    std::size_t reads = 0, longest = 0;
    while (!done || reads == 0) {
      SharedBody seen = channel.received();
      ASSERT_GE(seen.size(), longest) << "a read went back";
      ASSERT_TRUE(is_sent_prefix(seen, longest)) << "a read saw bytes not sent";
      longest = seen.size();
      if (held.empty() || held.back().data() != seen.data())
        held.push_back(std::move(seen));
      ++reads;
      std::this_thread::yield();
    }
    writer.join();
    for (const SharedBody &h : held)
      ASSERT_TRUE(is_sent_prefix(h)) << "a kept view changed after " << h.size() << " bytes";

    const SharedBody last = channel.received();
    const SharedBody body = channel.take_body();
    ASSERT_EQ(body.size(), total);
    ASSERT_TRUE(is_sent_prefix(body));
    // The whole body is the block the views read, not a copy of it.
    EXPECT_EQ(body.data(), last.data());
    if (!c.moves) {
      EXPECT_EQ(held.size(), 1u) << "the body moved out of a block with room for it";
    }
  }
}

// A large body after another, once the first is let go, is written into the first one's block,
// and only its own bytes show.
TEST(StreamChannel, ALargeBodyAfterAnotherIsWrittenIntoTheBlockTheFirstLetGo) {
  constexpr std::size_t bytes = std::size_t{20} << 20, piece = std::size_t{1} << 20;
  const char *first_block = nullptr;
  {
    StreamChannel channel;
    channel.reserve_body(bytes);
    const std::string zs(piece, 'z');
    for (std::size_t at = 0; at < bytes; at += piece)
      channel.append_body(zs);
    channel.end_body();
    const SharedBody body = channel.take_body();
    ASSERT_EQ(body.size(), bytes);
    first_block = body.data();
  }
  StreamChannel channel;
  channel.reserve_body(bytes);
  // Shorter than the first: none of its bytes may show past the end.
  const std::size_t total = bytes - 3000;
  std::string bytes_sent(total, ' ');
  for (std::size_t i = 0; i < total; ++i)
    bytes_sent[i] = byte_at(i);
  for (std::size_t at = 0; at < total; at += piece)
    channel.append_body(std::string_view(bytes_sent).substr(at, piece));
  channel.end_body();
  const SharedBody body = channel.take_body();
  EXPECT_EQ(body.data(), first_block) << "the second body took a fresh block";
  ASSERT_EQ(body.size(), total);
  EXPECT_TRUE(is_sent_prefix(body));
}

// A prefix of a block still being written hands out only its own bytes, and never the block.
TEST(StreamChannel, APrefixIsCopiedOutAndTheWholeBodyIsShared) {
  StreamChannel channel;
  channel.reserve_body(64);
  channel.append_body("first ");
  SharedBody seen = channel.received();
  channel.append_body("second");

  auto shared = seen.share();
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, "first ");
  EXPECT_EQ(seen.first(5), "first");
  EXPECT_EQ(SharedBody(seen).take(), "first ");
  EXPECT_EQ(seen, "first ") << "taking from a copy left the view alone";
  EXPECT_EQ(seen.take(), "first ");
  EXPECT_TRUE(seen.empty());
  channel.append_body("!");

  SharedBody body = channel.take_body();
  EXPECT_EQ(body, "first second!");
  EXPECT_EQ(body.share().get(), body.share().get()) << "the finished body is one block";
  EXPECT_EQ(*body.share(), "first second!");
  EXPECT_EQ(body.take(), "first second!");
}

// Each piece is read as it lands, by the transfer thread or, for a large body, by a thread
// behind it: how many first bytes are UTF-8, and while all are, the index of the body, which
// at the end is the whole body's.
TEST(StreamChannel, ReadsAheadTheTextOfTheBodyAsItsPiecesLand) {
  const std::string lines = "{\n  \"\u00e9\": [\r\n    1\n  ]\n" + std::string(1500, 'x') + "\n}";
  // Longer than what is read at once behind the transfer: 3 MiB pieces cut inside a character.
  std::string many;
  while (many.size() < (std::size_t{9} << 20))
    many += "  [\"\u00e9\u20ac\", {\n";
  const std::size_t third = (std::size_t{3} << 20) - 7; // inside an "\u00e9"
  struct Case {
    const char *name;
    std::vector<std::string> pieces;
    std::size_t utf8; // the first bytes before a bad byte or a character still missing bytes
    bool indexed;
  } cases[] = {
      {"characters split between pieces",
       {"{\n  \"\xC3", "\xA9\": [\r", "\n    1\n  ]\n", std::string(1500, 'x') + "\n", "", "}"},
       lines.size(),
       true},
      {"a character still missing its last byte", {"ab\n\xE2\x82"}, 3, true},
      {"pieces of megabytes",
       {many.substr(0, third), many.substr(third, third), many.substr(2 * third)},
       many.size(),
       true},
      {"a bad byte late", {"ab\n", "cd\xFF", "ef"}, 5, false},
      {"a bad byte first", {"\xFF", "ab"}, 0, false},
      {"an empty body", {}, 0, true},
      {"only empty pieces", {"", ""}, 0, true},
  };
  // The largest room also has its pages backed far enough ahead for the backer to wait.
  for (const std::size_t room : {std::size_t{16}, std::size_t{16} << 20, std::size_t{96} << 20})
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name + std::string(room > 16 ? ", read behind" : ", read in line"));
      StreamChannel channel;
      channel.reserve_body(room);
      for (const auto &piece : c.pieces)
        channel.append_body(piece);
      channel.end_body();
      const std::size_t told = channel.utf8_received();
      const SharedBody body = channel.take_body();
      ReadAhead ahead = channel.take_read_ahead();
      EXPECT_EQ(told, ahead.utf8) << "what the view is told";
      ASSERT_EQ(ahead.index.has_value(), c.indexed);
      // The view stops waiting for checked bytes only once a bad byte is found.
      EXPECT_EQ(channel.not_utf8(), !c.indexed);
      // Known to be UTF-8: all of it while the body is, at most the bytes before a bad one
      // (the bytes read at once are checked at once).
      if (c.indexed) {
        EXPECT_EQ(ahead.utf8, c.utf8);
      } else {
        EXPECT_LE(ahead.utf8, c.utf8);
      }
      if (c.indexed) {
        const BodyIndex grown = std::move(*ahead.index).finish(body.view());
        const BodyIndex whole = index_body_text(body.view());
        EXPECT_EQ(grown.row_starts, whole.row_starts);
        EXPECT_EQ(grown.folds, whole.folds);
      }
    }
}

// The reader behind a large body is woken for a batch of bytes, not for each piece: the pieces
// of a slow body must still be checked as they come, without waiting for more or for the end.
TEST(StreamChannel, ThePiecesOfASlowLargeBodyAreCheckedWithoutMoreComing) {
  StreamChannel channel;
  channel.reserve_body(std::size_t{64} << 20);
  std::string sent;
  // One piece at a time, each checked before the next comes, then a burst of pieces that land
  // while the reader is awake.
  const std::vector<std::vector<std::string>> bursts = {
      {"{\n"},    {"  \"a\": 1"},
      {",\n"},    {std::string(3000, 'b')},
      {"\u00e9"}, std::vector<std::string>(300, std::string(60, 'c') + "\n")};
  for (const auto &burst : bursts) {
    for (const auto &piece : burst) {
      channel.append_body(piece);
      sent += piece;
    }
    // Bounded only so that a reader that never wakes fails rather than hangs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (channel.utf8_received() < sent.size() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(channel.utf8_received(), sent.size()) << "after " << sent.size() << " bytes";
  }
  channel.end_body();
}

// The view takes the rows of what it shows from the index the body's reader grows on another
// thread: while the body streams, at whatever byte the view stands, and also once a bad byte
// has stopped the reader, they must be the rows the shown text has on its own.
TEST(StreamChannel, TheViewsRowsComeFromTheReaderAndAreThoseOfWhatItShows) {
  std::string text;
  for (std::size_t k = 0; text.size() < (std::size_t{20} << 20); ++k)
    text.append(k % 97 == 0 ? std::string(1300 + k % 512, 'x') + "\u00e9\U0001F600"
                            : std::string(k % 40, 'a') + "\u20ac")
        .append(k % 3 ? "\n" : "\r\n");
  const std::string bad = text.substr(0, 9u << 20) + "\xFF" + text.substr(9u << 20);
  struct Case {
    const char *name;
    std::size_t room;
    const std::string *body;
  };
  for (const Case &c : {Case{"read in line until the body outgrows its block", 16, &text},
                        Case{"read behind", text.size(), &text},
                        Case{"a bad byte stops the reader", bad.size(), &bad}}) {
    SCOPED_TRACE(c.name);
    StreamChannel channel;
    channel.reserve_body(c.room);
    std::atomic<bool> done = false;
    std::jthread writer([&] {
      for (std::size_t at = 0, k = 0; at < c.body->size(); ++k) {
        const std::size_t n = std::min(c.body->size() - at, std::size_t{1000} + k * 7919 % 70000);
        channel.append_body(std::string_view(*c.body).substr(at, n));
        at += n;
      }
      channel.end_body();
      done = true;
    });
    std::vector<std::uint32_t> rows, want;
    std::size_t shown = 0;
    while (!done || shown < channel.utf8_received()) {
      // What the view may show as it came: the bytes known to be UTF-8, all received.
      const std::size_t known = channel.utf8_received();
      const SharedBody seen = channel.received();
      ASSERT_LE(known, seen.size());
      shown = known;
      const std::string_view prefix = seen.view().substr(0, shown);
      channel.extend_shown_rows(rows, prefix);
      extend_row_starts(want, prefix);
      ASSERT_EQ(rows, want) << "at " << shown;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    writer.join();
    std::vector<std::uint32_t> whole;
    row_starts_from(whole, std::string_view(*c.body).substr(0, shown), 0);
    EXPECT_EQ(rows, whole);
    const SharedBody body = channel.take_body();
    ReadAhead ahead = channel.take_read_ahead();
    ASSERT_EQ(ahead.index.has_value(), c.body == &text);
    if (ahead.index) {
      // Read in line, then behind once the body outgrew its block: the index is still the
      // whole body's.
      EXPECT_EQ(shown, text.size());
      EXPECT_EQ(std::move(*ahead.index).finish(body.view()).row_starts,
                index_body_text(body.view()).row_starts);
    }
  }
}

} // namespace
} // namespace selvor::send
