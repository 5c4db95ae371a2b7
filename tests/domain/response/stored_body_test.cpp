/*
 * Takes response bodies through their whole stored life: compressed, kept in memory or spilled to
 * a file, read back, inflated and restored as text plus raw bytes. The deflate functions yield a
 * string that either inflate_body undoes at once or spill_body_to_file wraps in a shared handle,
 * whose content is a path or the bytes themselves. The last tests work one level higher, where a
 * text and its optional raw bytes are stored together and equal bodies share one entry. The file
 * test shares one folder across its steps and removes it at the end.
 */
#include "domain/response/stored_body.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace selvor;

TEST(StoredBody, SipHashReferenceVector) {
  // SipHash-2-4 paper vector: key 00..0f, message 00..0e.
  std::string message;
  for (int i = 0; i < 15; ++i)
    message += static_cast<char>(i);
  EXPECT_EQ(siphash(message, 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 2, 4),
            0xa129ca6149be45e5ULL);
  EXPECT_NE(siphash13("a"), siphash13("b"));
}

// The output is written a piece at a time: bodies whose compressed form spans many pieces,
// and the empty one, come back whole at each level.
TEST(StoredBody, DeflateRoundTripsAcrossItsOutputPieces) {
  std::string noise_bytes(3u << 20, '\0');
  // Xorshift noise hardly compresses, so the deflated form stays near 3 MiB and has to span many
  // pieces. The seed must not be zero, since zero would stay zero through every shift.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (char &c : noise_bytes) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    c = static_cast<char>(state);
  }
  const std::string noise = std::move(noise_bytes), empty;
  for (const int level : {1, 6, 9})
    for (const std::string *text : {&noise, &empty}) {
      SCOPED_TRACE(level);
      EXPECT_EQ(inflate_body(deflate_raw(*text, level)), *text);
    }
}

TEST(StoredBody, DeflateRoundTripsInMemoryAndInFiles) {
  const std::string text = std::string(100000, 'x') + "tail";
  const auto compressed = deflate_fast(text);
  // 100004 bytes, nearly all one letter, must shrink below 10000.
  EXPECT_LT(compressed.size(), text.size() / 10);
  EXPECT_EQ(inflate_body(compressed), text);

  const auto folder = std::filesystem::path(::testing::TempDir()) / "stored-body-test";
  std::filesystem::create_directories(folder);
  const auto spilled = spill_body_to_file(compressed, folder);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(spilled->content));
  const auto path = std::get<std::filesystem::path>(spilled->content);
  EXPECT_EQ(path.parent_path(), folder);
  EXPECT_EQ(path.extension(), ".bin");
  EXPECT_EQ(inflate_body(read_stored_body(spilled)), text);

  const auto kept = spill_body_to_file(compressed, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<std::string>(kept->content));
  // The parent folders do not exist, and the spill keeps the bytes in memory instead of failing.
  const auto unwritable = spill_body_to_file(compressed, folder / "missing" / "deeper");
  EXPECT_TRUE(std::holds_alternative<std::string>(unwritable->content));
  // With the file gone behind a live handle, reading gives an empty string rather than an error.
  std::filesystem::remove(path);
  EXPECT_EQ(read_stored_body(spilled), "");

  // A spilled file lasts as long as a handle to it, and no longer.
  auto parked = spill_body_to_file(compressed, folder);
  const auto parked_path = std::get<std::filesystem::path>(parked->content);
  auto copy = parked;
  parked.reset();
  EXPECT_TRUE(std::filesystem::exists(parked_path));
  copy.reset();
  EXPECT_FALSE(std::filesystem::exists(parked_path));
  std::filesystem::remove_all(folder);
}

TEST(StoredBody, ParkAndRestoreKeepRawBytesExactly) {
  EXPECT_FALSE(compress_response_bodies("", std::nullopt));
  const std::string invalid = "ok \xff\xfe end";
  const auto stored = compress_response_bodies(invalid, invalid);
  ASSERT_TRUE(stored && stored->text && stored->raw);
  const auto restored = restore_response_bodies(*stored);
  // Neither 0xFF nor 0xFE can start a UTF-8 sequence, so each becomes its own U+FFFD, three bytes
  // long. That loss is why the raw bytes are stored beside the text.
  EXPECT_EQ(restored.text, "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
  EXPECT_EQ(restored.raw, invalid);
}

TEST(StoredBody, RunnerTableSharesEqualBodies) {
  RunnerBodyTable table(std::nullopt);
  const auto a = table.store({}, "same body", std::nullopt);
  const auto b = table.store({}, "same body", std::string("same body"));
  EXPECT_EQ(a.text, b.text);
  EXPECT_FALSE(b.raw); // raw bytes equal to the text are not kept apart
  // The same text and bytes under an image type do keep their raw copy, so the content type
  // decides as well as equality.
  const auto image =
      table.store({{"Content-Type", "image/png"}}, "same body", std::string("same body"));
  EXPECT_TRUE(image.raw);
  EXPECT_FALSE(table.store({}, "", std::nullopt).text);
  EXPECT_NE(table.store({}, "other", std::nullopt).text, a.text);
  EXPECT_EQ(restore_response_bodies(b).text, "same body");
}

} // namespace
