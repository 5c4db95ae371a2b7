/*
 * Compresses response bodies to raw DEFLATE and keeps them in memory or in private scratch files
 * behind shared handles, then reads and inflates them again. Parked bodies go through
 * compress_response_bodies and come back through restore_response_bodies, while a run's bodies go
 * through RunnerBodyTable, which spills them to files and stores an equal text once. The table
 * finds equal texts by a SipHash of the bytes together with their length, and its mutex guards
 * only the map, not the compression.
 */
#include "domain/response/stored_body.h"

#include "platform/private_files.h"

#include "base/read_file.h"
#include "domain/dynamic/random_source.h"
#include "domain/response/body_view.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_id.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace selvor {

namespace {

std::string random_uuid() {
  std::array<std::uint8_t, 16> b{};
  system_random_fill(b);
  // These two lines set the version 4 and variant bits of a random UUID; the other 122 bits stay
  // random.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  std::string out;
  for (std::size_t i = 0; i < 16; ++i) {
    // A dash before bytes 4, 6, 8 and 10 gives the usual groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    append_hex_byte(out, b[i]);
  }
  return out;
}

StoredBody in_memory(std::string bytes) {
  return std::make_shared<const StoredBodyData>(StoredBodyData{std::move(bytes)});
}

// `b` must lie between 1 and 63: a shift by 64 is undefined, and b = 0 would shift right by 64.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

} // namespace

std::string deflate_raw(std::string_view bytes, int level) {
  z_stream z{};
  // Negative window bits leave out the zlib header and checksum, so inflate_body has to pass the
  // same -15 to read the result.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  // Written a piece at a time: a room the size of the input would be zeroed, so resident,
  // for as long as the result is held. The room is reserved whole (its pages are touched only
  // as they are written): grown by doubling, the result would be copied, twice resident.
  constexpr std::size_t piece = std::size_t{1} << 20;
  constexpr std::size_t most_in = std::size_t{1} << 30; // zlib counts in 32 bits
  std::string out;
  if (bytes.size() > piece)
    out.reserve(deflateBound(&z, static_cast<uLong>(bytes.size())) + piece);
  std::size_t fed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR) {
    // New input is handed over only when zlib has used up the last portion, so a body of 2.5 GiB
    // goes in as 1, 1 and 0.5 GiB.
    if (z.avail_in == 0 && fed < bytes.size()) {
      const std::size_t n = std::min(bytes.size() - fed, most_in);
      z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data() + fed));
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    const std::size_t at = out.size();
    out.resize(at + piece);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + at);
    z.avail_out = static_cast<uInt>(piece);
    // Z_FINISH may be passed only once the last portion has been handed over; the loop then
    // repeats with fresh room until zlib reports the end of the stream.
    rc = deflate(&z, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    // Cuts off the unused part of the piece, so the next round appends directly after the bytes
    // written.
    out.resize(at + piece - z.avail_out);
  }
  deflateEnd(&z);
  return out;
}

std::string deflate_fast(std::string_view bytes) { return deflate_raw(bytes, 1); }

std::string inflate_body(std::string_view compressed) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK)
    return {};
  std::string out;
  std::array<char, 65536> chunk{};
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&z, Z_NO_FLUSH);
    // Whatever was produced is kept before the status is looked at, so a damaged stream still
    // yields the bytes decoded ahead of the damage.
    out.append(chunk.data(), chunk.size() - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0)
      break;
  }
  inflateEnd(&z);
  return out;
}

const std::optional<std::filesystem::path> &runner_scratch_dir() {
  // A function-local static: the folder is made once, even when several threads ask first at the
  // same time, and a failure is remembered as well.
  static const std::optional<std::filesystem::path> folder =
      []() -> std::optional<std::filesystem::path> {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    if (ec)
      return std::nullopt;
    return platform::make_private_scratch_folder(base, "selvor-runner");
  }();
  return folder;
}

StoredBody spill_body_to_file(std::string compressed,
                              const std::optional<std::filesystem::path> &folder) {
  if (!folder)
    return in_memory(std::move(compressed));
  // The random name keeps tasks that write into the same folder from overwriting each other's
  // files.
  auto path = *folder / (random_uuid() + ".bin");
  if (!platform::write_private_file(path, compressed))
    return in_memory(std::move(compressed));
  // The file goes with the last handle to it: parked and runner bodies are many and large,
  // and a long session would otherwise fill the temporary folder with files nothing reads.
  return StoredBody(new StoredBodyData{std::move(path)}, [](const StoredBodyData *data) {
    // The error code overload keeps the deleter from throwing when the file is already gone or
    // cannot be removed.
    std::error_code ignored;
    std::filesystem::remove(std::get<std::filesystem::path>(data->content), ignored);
    delete data;
  });
}

std::string read_stored_body(const StoredBody &body) {
  if (!body)
    return {};
  if (const auto *bytes = std::get_if<std::string>(&body->content))
    return *bytes;
  // A scratch file that can no longer be read gives an empty string, the same as a null handle.
  return whole_file_if_readable(std::get<std::filesystem::path>(body->content))
      .value_or(std::string());
}

std::optional<StoredBodies> compress_response_bodies(std::string_view text,
                                                     std::optional<std::string_view> raw) {
  // An empty text is still stored when raw bytes exist, since those alone may be what the body
  // holds.
  if (text.empty() && !raw)
    return std::nullopt;
  StoredBodies out;
  out.text = in_memory(deflate_fast(text));
  if (raw)
    out.raw = in_memory(deflate_fast(*raw));
  return out;
}

RestoredBody restore_response_bodies(const StoredBodies &stored) {
  RestoredBody out;
  // Only the text is passed through the lossy UTF-8 step; the raw bytes below must come back
  // exactly as they were.
  if (stored.text)
    out.text = url::utf8_lossy(inflate_body(read_stored_body(stored.text)));
  if (stored.raw)
    out.raw = inflate_body(read_stored_body(stored.raw));
  return out;
}

StoredBodies RunnerBodyTable::store(const std::vector<HeaderPair> &headers, std::string_view text,
                                    std::optional<std::string_view> raw) {
  StoredBodies out;
  // Raw bytes equal to the text would be a second copy of it, so they are kept only when they
  // differ or the headers name an image. They are not looked up in the table: each call spills its
  // own.
  const bool keep_raw = raw && (is_image_media_type(headers) || *raw != text);
  if (keep_raw)
    out.raw = spill_body_to_file(deflate_fast(*raw), folder_);
  if (text.empty() && !keep_raw)
    return out;
  // Hashed where it lies: a copy of a large body only to hash it would double its memory.
  // The key never leaves this table, so the text alone (no end mark) is hashed.
  const auto key = std::make_pair(siphash13(text), text.size());
  {
    std::lock_guard lock(mutex_);
    if (const auto found = bodies_.find(key); found != bodies_.end()) {
      out.text = found->second;
      return out;
    }
  }
  // Compress with the lock released; a body stored meanwhile under the key wins.
  StoredBody fresh = spill_body_to_file(deflate_fast(text), folder_);
  std::lock_guard lock(mutex_);
  // When another task stored the key first, try_emplace leaves `fresh` untouched and returns the
  // earlier body. `fresh` is declared before the lock, so its scratch file is removed only after
  // the mutex is released.
  out.text = bodies_.try_emplace(key, std::move(fresh)).first->second;
  return out;
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  return siphash(bytes, k0, k1, 1, 3);
}

std::uint64_t siphash(std::string_view bytes, std::uint64_t k0, std::uint64_t k1, int c_rounds,
                      int d_rounds) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  const auto round = [&] {
    // The comma operators run these steps strictly left to right; each uses the values just
    // changed, so they cannot be reordered.
    v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
    v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
  };
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    // Builds the word with its first byte lowest, whatever the machine's byte order or the text's
    // alignment: bytes 01 02 followed by six zeros give 0x0201.
    for (int k = 7; k >= 0; --k)
      m = (m << 8) | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
    v3 ^= m;
    for (int r = 0; r < c_rounds; ++r)
      round();
    v0 ^= m;
  }
  // The last word carries the length modulo 256 in its top byte and the 0 to 7 left-over bytes
  // below. For 10 bytes the loop stops at i = 8, two bytes fill bits 0 to 15, and the top byte is
  // 10.
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (std::size_t k = 0; i + k < n; ++k) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  }
  v3 ^= last;
  for (int r = 0; r < c_rounds; ++r)
    round();
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < d_rounds; ++r)
    round();
  return v0 ^ v1 ^ v2 ^ v3;
}

} // namespace selvor
