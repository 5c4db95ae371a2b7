#pragma once

#include "scrivel/types/value_meter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace scrivel {

// A counted, never-changed text. The text lives in the same heap block as its count, so a
// string costs one allocation; the empty string allocates nothing. A text `over` an outside
// block reads that block's bytes instead: a large text another thread holds (a response body)
// is shared, not copied.
class ImmutableString {
public:
  ImmutableString() noexcept = default;
  ImmutableString(std::string_view text);
  ImmutableString(const char *text) : ImmutableString(std::string_view(text)) {}
  ImmutableString(const std::string &text) : ImmutableString(std::string_view(text)) {}
  // The bytes of `block`, kept alive by it: its count is atomic, so its other holders may be on
  // other threads. The block must never change while held. Not counted by the value meter.
  static ImmutableString over(std::shared_ptr<const std::string> block);

  ImmutableString(const ImmutableString &other) noexcept : rep_(other.rep_) { retain(); }
  ImmutableString(ImmutableString &&other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  // Self-assignment shares the rep, so the rep test covers it.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
  ImmutableString &operator=(const ImmutableString &other) noexcept {
    if (rep_ != other.rep_) {
      other.retain();
      release();
      rep_ = other.rep_;
    }
    return *this;
  }
  ImmutableString &operator=(ImmutableString &&other) noexcept {
    if (this != &other) {
      release();
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  [[gnu::always_inline]] ~ImmutableString() { release(); }

  std::string_view view() const noexcept {
    return rep_ ? std::string_view(bytes(), rep_->len) : std::string_view();
  }
  operator std::string_view() const noexcept { return view(); }
  const char *data() const noexcept { return rep_ ? bytes() : ""; }
  std::size_t size() const noexcept { return rep_ ? rep_->len : 0; }
  bool empty() const noexcept { return size() == 0; }
  std::string str() const { return std::string(view()); }

  // Number of holders of the text (0 for the empty string, which has no block).
  std::uint64_t ref_count() const noexcept { return rep_ ? rep_->rc : 0; }
  std::uint64_t use_count() const noexcept { return ref_count(); }
  bool unique() const noexcept { return rep_ == nullptr || rep_->rc == 1; }
  bool same_block(const ImmutableString &other) const noexcept { return rep_ == other.rep_; }

  friend bool operator==(const ImmutableString &a, const ImmutableString &b) noexcept {
    return a.rep_ == b.rep_ || a.view() == b.view();
  }
  friend bool operator==(const ImmutableString &a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend bool operator==(const ImmutableString &a, const std::string &b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const ImmutableString &a, const char *b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend auto operator<=>(const ImmutableString &a, const ImmutableString &b) noexcept {
    return a.view() <=> b.view();
  }

  // Joins two texts into a new string.
  static ImmutableString concat(std::string_view a, std::string_view b);
  // Appends to this string, in place when it is the only holder of its text (the block grows
  // geometrically, so repeated appends are amortised); otherwise into a new block.
  void append(std::string_view more);

  // Raw word for storage inside a Dynamic's payload.
  void *release_raw() noexcept {
    void *p = rep_;
    rep_ = nullptr;
    return p;
  }
  static ImmutableString from_raw(void *p) noexcept {
    ImmutableString s;
    s.rep_ = static_cast<Rep *>(p);
    return s;
  }
  // The same text without taking a count: for a holder that the owner outlives and that never
  // releases it (see Scope::push_lent_frame).
  static ImmutableString lent(const ImmutableString &owner) noexcept {
    return from_raw(owner.rep_);
  }
  static const ImmutableString &view_raw(void *const &p) noexcept {
    return reinterpret_cast<const ImmutableString &>(p);
  }
  static void retain_raw(void *p) noexcept {
    if (p)
      ++static_cast<Rep *>(p)->rc;
  }
  // Inline to the count: every frame's names pass through here; freeing is the rare part.
  [[gnu::always_inline]] static void release_raw_ptr(void *p) noexcept {
    if (p && --static_cast<Rep *>(p)->rc == 0)
      free_rep(p);
  }

private:
  // A text of its own has `cap` >= `len` > 0. A text over an outside block has `cap` 0 (so it
  // never grows in place) and keeps, where its own bytes would start, the bytes' address and
  // then the block's holder.
  struct Rep {
    std::uint64_t rc;
    std::uint32_t len;
    std::uint32_t cap;
    char data[1];
  };
  using Block = std::shared_ptr<const std::string>;
  static constexpr std::size_t outside_holder = offsetof(Rep, data) + sizeof(const char *);
  const char *bytes() const noexcept {
    if (rep_->cap != 0) [[likely]]
      return rep_->data;
    const char *outside = nullptr;
    std::memcpy(&outside, rep_->data, sizeof outside);
    return outside;
  }
  void retain() const noexcept {
    if (rep_)
      ++rep_->rc;
  }
  [[gnu::always_inline]] void release() noexcept { release_raw_ptr(rep_); }
  [[gnu::noinline]] static void free_rep(void *p) noexcept;

  Rep *rep_ = nullptr;
};

static_assert(sizeof(ImmutableString) == sizeof(void *));

// `+=` on strings: appending nothing changes nothing, an empty target shares the appended
// text, and a shared target is copied before it grows.
void immutable_string_append(ImmutableString &target, const ImmutableString &more);

} // namespace scrivel
