/*
 * Computes a 64-bit SipHash-style hash over four state words seeded from the process keys. Input
 * goes through absorb as 64-bit words, each mixed in with one round and counted; finish then runs
 * the closing rounds on a copy of the state, which leaves the hasher free to take more. The result
 * depends on the order of the calls.
 */
#include "scrivel/types/keyed_hasher.h"

#include <array>
#include <cstring>
#include <random>

namespace scrivel {
namespace {

struct ProcessKeys {
  std::array<std::uint64_t, 4> k;
  ProcessKeys() {
    std::random_device source;
    for (auto &word : k)
      word = (std::uint64_t{source()} << 32) ^ source();
  }
};

// The keys are drawn on the first call, under the language's thread-safe initialisation of local
// statics, and stay the same for later hashers.
const ProcessKeys &process_keys() {
  static const ProcessKeys keys;
  return keys;
}

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t &v0, std::uint64_t &v1, std::uint64_t &v2, std::uint64_t &v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

} // namespace

KeyedHasher::KeyedHasher() noexcept {
  const auto &k = process_keys().k;
  v0_ = k[0] ^ 0x736f6d6570736575ULL;
  v1_ = k[1] ^ 0x646f72616e646f6dULL;
  v2_ = k[2] ^ 0x6c7967656e657261ULL;
  v3_ = k[3] ^ 0x7465646279746573ULL;
}

void KeyedHasher::absorb(std::uint64_t word) noexcept {
  v3_ ^= word;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= word;
  ++count_;
}

void KeyedHasher::update(std::uint64_t word) noexcept { absorb(word); }

void KeyedHasher::write_bytes(std::string_view bytes) noexcept {
  absorb(bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    absorb(word);
  }
  // A length that is a multiple of 8 adds no tail word. Zero padding is not ambiguous, since the
  // length went in first.
  if (i < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    absorb(word ^ (std::uint64_t{0xa5} << 56));
  }
}

void KeyedHasher::write_text(std::string_view text) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    absorb(word);
  }
  // The tail always holds the 0xff terminator, which no UTF-8 text contains.
  std::uint64_t word = 0;
  if (text.size() > i)
    std::memcpy(&word, text.data() + i, text.size() - i);
  // With 3 bytes left the shift is 24; with none left the word is 0xff alone. At most 7 are left,
  // so the shift never passes 56.
  word |= std::uint64_t{0xff} << (8 * (text.size() - i));
  absorb(word);
}

std::uint64_t KeyedHasher::finish() const noexcept {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // Only the low 8 bits of the count survive the shift: 258 words count as 2.
  const std::uint64_t last = count_ << 56;
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

} // namespace scrivel
