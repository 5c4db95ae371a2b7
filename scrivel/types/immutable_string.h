#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scrivel {

// The counted, never-changing text of every script string, name and key. One heap block per
// distinct string; copies share it. The engine is single-threaded, so the count is plain.
class ImmutableString {
public:
  ImmutableString() noexcept = default;
  ImmutableString(std::string_view text);
  ImmutableString(const char *text) : ImmutableString(std::string_view(text)) {}
  ImmutableString(const ImmutableString &other) noexcept : block_(other.block_) { retain(); }
  ImmutableString(ImmutableString &&other) noexcept : block_(other.block_) {
    other.block_ = nullptr;
  }
  ImmutableString &operator=(const ImmutableString &other) noexcept;
  ImmutableString &operator=(ImmutableString &&other) noexcept;
  ~ImmutableString() { release(); }

  std::string_view view() const noexcept {
    return block_ ? std::string_view(block_->data, block_->size) : std::string_view();
  }
  operator std::string_view() const noexcept { return view(); }
  const char *data() const noexcept { return block_ ? block_->data : ""; }
  std::size_t size() const noexcept { return block_ ? block_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  std::string str() const { return std::string(view()); }
  // Number of holders of the shared block (0 for the empty string, which has none).
  std::uint64_t use_count() const noexcept { return block_ ? block_->refs : 0; }
  bool same_block(const ImmutableString &other) const noexcept { return block_ == other.block_; }

  friend bool operator==(const ImmutableString &a, const ImmutableString &b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const ImmutableString &a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend bool operator==(const ImmutableString &a, const char *b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend auto operator<=>(const ImmutableString &a, const ImmutableString &b) noexcept {
    return a.view() <=> b.view();
  }

private:
  struct Block {
    std::uint64_t refs;
    std::uint32_t size;
    char data[1];
  };
  void retain() noexcept {
    if (block_)
      ++block_->refs;
  }
  void release() noexcept;

  Block *block_ = nullptr;
};

} // namespace scrivel
