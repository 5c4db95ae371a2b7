/*
 * Builds, grows and frees the heap blocks behind ImmutableString. A block has one of two layouts,
 * told apart by cap: an own text keeps its bytes after the header and has a positive cap, while a
 * text made by over has cap 0 and keeps an address and a shared_ptr there. With a meter set, own
 * blocks add their cap to it when made and free_rep takes it off again.
 */
#include "scrivel/types/immutable_string.h"

#include <new>

namespace scrivel {

namespace {

void meter_text(std::size_t bytes) noexcept {
  if (value_meter)
    value_meter->text_bytes += bytes;
}

// A length past the 32-bit count keeps its first 4 GiB; it never wraps to 0, which marks a text
// over an outside block.
std::uint32_t count32(std::size_t n) noexcept {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, 0xFFFFFFFFu));
}

} // namespace

void ImmutableString::free_rep(void *p) noexcept {
  if (static_cast<Rep *>(p)->cap == 0) {
    // The shared_ptr was built inside raw memory, so its destructor has to be called by hand
    // before the block goes; otherwise the outside string would never be let go.
    std::launder(reinterpret_cast<Block *>(static_cast<char *>(p) + outside_holder))->~Block();
    ::operator delete(p);
    return;
  }
  // Clamped so that the unsigned total stops at 0, for instance when the text was made while no
  // meter was set and so was never counted.
  if (value_meter)
    value_meter->text_bytes -=
        std::min<std::uint64_t>(value_meter->text_bytes, static_cast<Rep *>(p)->cap);
  ::operator delete(p);
}

ImmutableString::ImmutableString(std::string_view text) {
  if (text.empty())
    return;
  void *block = ::operator new(offsetof(Rep, data) + text.size() + 1);
  rep_ = static_cast<Rep *>(block);
  rep_->rc = 1;
  rep_->len = count32(text.size());
  rep_->cap = rep_->len;
  std::memcpy(rep_->data, text.data(), text.size());
  rep_->data[text.size()] = '\0';
  meter_text(text.size());
}

ImmutableString ImmutableString::over(std::shared_ptr<const std::string> block) {
  if (!block || block->empty())
    return {};
  if (block->size() > 0xFFFFFFFFu)
    return ImmutableString(std::string_view(*block));
  static_assert(outside_holder % alignof(Block) == 0);
  const char *bytes = block->data();
  void *raw = ::operator new(outside_holder + sizeof(Block));
  ImmutableString s;
  s.rep_ = static_cast<Rep *>(raw);
  s.rep_->rc = 1;
  s.rep_->len = static_cast<std::uint32_t>(block->size());
  s.rep_->cap = 0;
  std::memcpy(s.rep_->data, &bytes, sizeof bytes);
  new (static_cast<char *>(raw) + outside_holder) Block(std::move(block));
  return s;
}

ImmutableString ImmutableString::concat(std::string_view a, std::string_view b) {
  if (a.empty())
    return ImmutableString(b);
  if (b.empty())
    return ImmutableString(a);
  ImmutableString s;
  void *block = ::operator new(offsetof(Rep, data) + a.size() + b.size() + 1);
  s.rep_ = static_cast<Rep *>(block);
  s.rep_->rc = 1;
  s.rep_->len = count32(a.size() + b.size());
  s.rep_->cap = s.rep_->len;
  std::memcpy(s.rep_->data, a.data(), a.size());
  std::memcpy(s.rep_->data + a.size(), b.data(), b.size());
  s.rep_->data[a.size() + b.size()] = '\0';
  meter_text(s.rep_->cap);
  return s;
}

void ImmutableString::append(std::string_view more) {
  if (more.empty())
    return;
  if (!rep_) {
    *this = ImmutableString(more);
    return;
  }
  std::size_t need = std::size_t(rep_->len) + more.size();
  // A cap of 0 fails this test, so a text over an outside block is copied before it grows.
  if (rep_->rc == 1 && need <= rep_->cap) {
    std::memcpy(rep_->data + rep_->len, more.data(), more.size());
    rep_->len = static_cast<std::uint32_t>(need);
    rep_->data[need] = '\0';
    return;
  }
  // Leaves room for half as much again: need 5 gets 16, need 20 gets 30. Where that would pass the
  // 32-bit limit, the spare room is dropped.
  std::size_t cap = need < 16 ? 16 : need + need / 2;
  if (cap > 0xFFFFFFFFu)
    cap = need;
  auto *fresh = static_cast<Rep *>(::operator new(offsetof(Rep, data) + cap + 1));
  fresh->rc = 1;
  fresh->len = count32(need);
  fresh->cap = count32(cap);
  std::memcpy(fresh->data, bytes(), rep_->len);
  std::memcpy(fresh->data + rep_->len, more.data(), more.size());
  fresh->data[need] = '\0';
  meter_text(cap);
  // Let go only after both copies, because `more` may be a view into this very text.
  release();
  rep_ = fresh;
}

void immutable_string_append(ImmutableString &target, const ImmutableString &more) {
  if (more.empty())
    return;
  if (target.empty()) {
    target = more;
    return;
  }
  target.append(more.view());
}

} // namespace scrivel
