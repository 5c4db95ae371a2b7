#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace selvor {

// The bytes of a response body, made once and never changed: the exchange, the tab's record,
// its light copy, the history and a script run all hold the same block, so a large body is
// never copied between them. Copies share; assigning new text makes a new block. The count is
// atomic, so holders on other threads may drop it in any order. The block is never changed
// while shared: `take` hands the bytes over only from their one holder.
class SharedBody {
public:
  SharedBody() = default;
  // Takes the text, room reserved for growing included; a moved string is not copied.
  SharedBody(std::string text) // NOLINT(google-explicit-constructor): a body is its text
      : bytes_(std::make_shared<std::string>(std::move(text))) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  SharedBody(const char *text) : SharedBody(std::string(text)) {}
  explicit SharedBody(std::string_view text) : SharedBody(std::string(text)) {}

  std::string_view view() const noexcept {
    return bytes_ ? std::string_view(*bytes_) : std::string_view();
  }
  // NOLINTNEXTLINE(google-explicit-constructor): read wherever a text is read
  operator std::string_view() const noexcept { return view(); }
  std::size_t size() const noexcept { return bytes_ ? bytes_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }
  const char *data() const noexcept { return view().data(); }
  // The block itself, for a holder that keeps it beyond this body (a worker, a script run).
  std::shared_ptr<const std::string> share() const noexcept { return bytes_; }
  bool same_block(const SharedBody &other) const noexcept { return bytes_ == other.bytes_; }
  void clear() noexcept { bytes_.reset(); }
  // Empties this body and gives its bytes to grow or rewrite: moved when this is their only
  // holder (a body that streams in grows in place), copied when another holds them too.
  std::string take() {
    std::shared_ptr<std::string> held = std::move(bytes_);
    if (!held)
      return {};
    if (held.use_count() == 1)
      return std::move(*held);
    return *held;
  }

  friend bool operator==(const SharedBody &a, const SharedBody &b) noexcept {
    return a.bytes_ == b.bytes_ || a.view() == b.view();
  }
  friend bool operator==(const SharedBody &a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedBody &a, const std::string &b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const SharedBody &a, const char *b) noexcept {
    return a.view() == std::string_view(b);
  }

private:
  std::shared_ptr<std::string> bytes_;
};

} // namespace selvor
