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
// atomic, so holders on other threads may drop it in any order.
//
// A body carries its own length and start, so it may be a prefix of a block that another
// thread is still writing past its end (a body that streams in): its bytes are never written
// again, and nothing here reads the block's own length. Only a body that is its whole finished
// block hands that block over (`share`, `take`) without a copy.
class SharedBody {
public:
  SharedBody() = default;
  // Takes the text, room reserved for growing included; a moved string is not copied.
  SharedBody(std::string text) // NOLINT(google-explicit-constructor): a body is its text
      : SharedBody(std::make_shared<std::string>(std::move(text))) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  SharedBody(const char *text) : SharedBody(std::string(text)) {}
  explicit SharedBody(std::string_view text) : SharedBody(std::string(text)) {}
  // A finished block, held as it is.
  explicit SharedBody(std::shared_ptr<std::string> block) noexcept
      : data_(block ? block->data() : nullptr), size_(block ? block->size() : 0), whole_(true),
        bytes_(std::move(block)) {}
  // The first bytes of a block still being written: `bytes` lies inside it and is written.
  static SharedBody prefix(std::shared_ptr<std::string> block, std::string_view bytes) noexcept {
    SharedBody b;
    b.data_ = bytes.data();
    b.size_ = bytes.size();
    b.bytes_ = std::move(block);
    return b;
  }

  SharedBody(const SharedBody &) = default;
  SharedBody &operator=(const SharedBody &) = default;
  SharedBody(SharedBody &&other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
        whole_(std::exchange(other.whole_, false)), bytes_(std::move(other.bytes_)) {}
  SharedBody &operator=(SharedBody &&other) noexcept {
    if (this != &other) {
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      whole_ = std::exchange(other.whole_, false);
      bytes_ = std::move(other.bytes_);
    }
    return *this;
  }
  ~SharedBody() = default;

  std::string_view view() const noexcept { return {data_, size_}; }
  // NOLINTNEXTLINE(google-explicit-constructor): read wherever a text is read
  operator std::string_view() const noexcept { return view(); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const char *data() const noexcept { return data_; }
  // The block as one text, for a holder that keeps it beyond this body (a worker, a script
  // run): a prefix of a block still being written is copied out.
  std::shared_ptr<const std::string> share() const {
    if (whole_ || !bytes_)
      return bytes_;
    return std::make_shared<const std::string>(view());
  }
  // The first `bytes` of this body, sharing its block.
  SharedBody first(std::size_t bytes) const {
    if (bytes >= size_)
      return *this;
    return prefix(bytes_, view().substr(0, bytes));
  }
  bool same_block(const SharedBody &other) const noexcept {
    return bytes_ == other.bytes_ && data_ == other.data_ && size_ == other.size_;
  }
  void clear() noexcept { *this = SharedBody(); }
  // Empties this body and gives its bytes to grow or rewrite: moved when this is their only
  // holder and the whole block, copied otherwise.
  std::string take() {
    SharedBody held = std::move(*this);
    if (!held.bytes_)
      return {};
    if (held.whole_ && held.bytes_.use_count() == 1)
      return std::move(*held.bytes_);
    return std::string(held.view());
  }

  friend bool operator==(const SharedBody &a, const SharedBody &b) noexcept {
    return (a.data_ == b.data_ && a.size_ == b.size_) || a.view() == b.view();
  }
  friend bool operator==(const SharedBody &a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const SharedBody &a, const std::string &b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const SharedBody &a, const char *b) noexcept {
    return a.view() == std::string_view(b);
  }

private:
  const char *data_ = nullptr;
  std::size_t size_ = 0;
  // The view is the whole block, and the block is written no more.
  bool whole_ = false;
  std::shared_ptr<std::string> bytes_;
};

} // namespace selvor
