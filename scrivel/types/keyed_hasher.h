#pragma once

#include <cstdint>
#include <string_view>

namespace scrivel {

// The engine's 64-bit hash, keyed by four words drawn once per process from the OS random
// source: hashes agree within one process and are never stored or shown.
class KeyedHasher {
public:
  KeyedHasher() noexcept;

  // Every integer, flag and count goes in as one zero-extended 64-bit word.
  void update(std::uint64_t word) noexcept;
  void large_update(std::uint64_t low, std::uint64_t high) noexcept {
    update(low);
    update(high);
  }
  // The length, then the bytes.
  void write_bytes(std::string_view bytes) noexcept;
  // The bytes, then the byte 0xff (no length).
  void write_text(std::string_view text) noexcept;
  // May be called more than once; feeding can go on afterwards.
  std::uint64_t finish() const noexcept;

private:
  void absorb(std::uint64_t word) noexcept;

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t count_ = 0;
};

} // namespace scrivel
