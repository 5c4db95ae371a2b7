/*
 * Provides the iterators for arrays, strings, blobs, character streams and the script integer's
 * ranges. Each iterate function takes its value by value and moves or copies what the loop needs
 * into an iterator, so nothing points back into the parameter after the return. The iterators go
 * forward once and cannot be restarted.
 */
#include "scrivel/packages/iterators.h"

#include "scrivel/packages/iter_types.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/utf8.h"

namespace scrivel {

namespace {

class ArrayIter final : public ValueIterator {
public:
  explicit ArrayIter(Dynamic v) : v_(std::move(v)) {}
  bool next(Dynamic &out) override {
    Array &a = v_.as_array();
    if (i_ >= a.size())
      return false;
    // Moves the element out instead of copying it, so the held array is used up as the loop goes
    // and an index must not be read twice.
    out = std::move(a[i_++]);
    return true;
  }

private:
  Dynamic v_;
  std::size_t i_ = 0;
};

// Over a text's characters, or a character stream's.
class CharIter final : public ValueIterator {
public:
  explicit CharIter(std::u32string c) : chars_(std::move(c)) {}
  bool next(Dynamic &out) override {
    if (i_ >= chars_.size())
      return false;
    out = Dynamic::from_char(chars_[i_++]);
    return true;
  }

private:
  std::u32string chars_;
  std::size_t i_ = 0;
};

// Each byte comes out as a u8 value, not as the script integer.
class BlobIter final : public ValueIterator {
public:
  explicit BlobIter(Dynamic v) : v_(std::move(v)) {}
  bool next(Dynamic &out) override {
    const Blob &b = v_.as_blob();
    if (i_ >= b.size())
      return false;
    out = dynamic_from_u8(b[i_++]);
    return true;
  }

private:
  Dynamic v_;
  std::size_t i_ = 0;
};

class RangeIter final : public ValueIterator {
public:
  RangeIter(std::int64_t from, std::int64_t to, bool inclusive, bool exhausted = false)
      : cur_(from), end_(to), inclusive_(inclusive), done_(exhausted) {}
  bool next(Dynamic &out) override {
    if (done_ || (inclusive_ ? cur_ > end_ : cur_ >= end_))
      return false;
    out = Dynamic::from_int(cur_);
    // Stops at the end before stepping, because an inclusive end may be the largest std::int64_t
    // and adding one to that is undefined. For 1..=2 the second call gives 2 and sets done_.
    if (cur_ == end_)
      done_ = true;
    else
      ++cur_;
    return true;
  }

private:
  std::int64_t cur_, end_;
  bool inclusive_;
  bool done_ = false;
};

} // namespace

std::unique_ptr<ValueIterator> iterate_array(Dynamic value) {
  return std::make_unique<ArrayIter>(std::move(value));
}
// Decodes the whole text up front, so the iterator indexes characters rather than bytes and does
// not depend on the string afterwards.
std::unique_ptr<ValueIterator> iterate_string(Dynamic value) {
  return std::make_unique<CharIter>(utf8_chars(value.as_string().view()));
}
std::unique_ptr<ValueIterator> iterate_blob(Dynamic value) {
  return std::make_unique<BlobIter>(std::move(value));
}
std::unique_ptr<ValueIterator> iterate_exclusive_range(Dynamic value) {
  const auto &r = static_cast<const ExclusiveRangeHost &>(value.as_host()).value;
  return std::make_unique<RangeIter>(r.start, r.end, false);
}
std::unique_ptr<ValueIterator> iterate_inclusive_range(Dynamic value) {
  const auto &r = static_cast<const InclusiveRangeHost &>(value.as_host()).value;
  // A host may hand in a range that has already given its end.
  return std::make_unique<RangeIter>(r.start, r.end, true, r.exhausted);
}
// Takes the characters out of the stream instead of copying them; the stream object held by the
// parameter is not to be read after this.
std::unique_ptr<ValueIterator> iterate_chars(Dynamic value) {
  auto &stream = static_cast<CharsStreamHost &>(value.as_host());
  return std::make_unique<CharIter>(std::move(stream.chars));
}

} // namespace scrivel
