/*
 * Converts between raw bytes and arrays of signed 32-bit words, so that a script and native code
 * can work on the same data. The state holds raw bytes while `words` is undefined, and the words
 * in a reference cell once a script has reached or set them. The significant count is kept apart
 * from both, so it can be shorter or longer than the content, and bytes() cuts or zero-fills to
 * it. Copied handles share one state; copy() makes a separate one.
 */
#include "script/crypto_js/word_array.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"

#include <algorithm>
#include <cmath>

namespace selvor::script {

namespace {

using scrivel::Dynamic;
using scrivel::Kind;

// Takes a number modulo 2^32 with its fraction cut: -1 becomes -1 + 4294967296, which is
// 0xFFFFFFFF. The cast goes through 64 bits because -4294967296 gives exactly 2^32, which 32 bits
// cannot hold. What is no number, or not finite, is 0.
std::uint32_t crypto_word_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (!v.is_int() && !v.is_float())
    return 0;
  const double x = std::trunc(v.is_int() ? static_cast<double>(v.as_int()) : v.as_float());
  if (!std::isfinite(x))
    return 0;
  return static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::fmod(x, 4294967296.0) + (x < 0 ? 4294967296.0 : 0.0)));
}

Dynamic signed_word(std::uint32_t w) { return Dynamic::from_int(static_cast<std::int32_t>(w)); }

scrivel::Array packed_words(const WordArray::Bytes &b) {
  scrivel::Array out;
  // The first byte lands in the highest bits and a short last word is filled with zeros: 01 02 03
  // 04 05 gives 0x01020304 and 0x05000000.
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4; ++k)
      w = w << 8 | (i + k < b.size() ? b[i + k] : 0);
    out.push_back(signed_word(w));
  }
  return out;
}

// The script's array itself where it is one (its reference cell), so that both see changes.
Dynamic shared_words(const Dynamic &words) {
  Dynamic o = the_object(words);
  if (o.is(Kind::array))
    o = Dynamic::make_reference(std::move(o));
  return o;
}

// The array inside the words' cell, when no one is writing it.
scrivel::Array *words_array(Dynamic &words) {
  if (words.is_reference() && words.as_shared().borrow == 0 &&
      words.as_shared().value.is(Kind::array))
    return &words.as_shared().value.as_array();
  return nullptr;
}

} // namespace

WordArray::WordArray(Bytes bytes) : state_(std::make_shared<State>()) {
  state_->sig = bytes.size();
  state_->held = std::move(bytes);
}

WordArray::WordArray(const Dynamic &words, std::size_t sig_bytes)
    : state_(std::make_shared<State>()) {
  state_->words = shared_words(words);
  state_->sig = sig_bytes;
}

WordArray::Bytes WordArray::bytes() const {
  const State &s = *state_;
  if (s.words.is_unit()) {
    Bytes out(s.held.begin(),
              s.held.begin() + static_cast<std::ptrdiff_t>(std::min(s.sig, s.held.size())));
    out.resize(s.sig, 0);
    return out;
  }
  const Dynamic &list = read_through(s.words);
  const std::size_t count = list.is(Kind::array) ? list.as_array().size() : 0;
  Bytes out(s.sig, 0);
  for (std::size_t i = 0; i < out.size() && i / 4 < count; ++i)
    out[i] =
        static_cast<std::uint8_t>(crypto_word_of(list.as_array()[i / 4]) >> (24 - 8 * (i % 4)));
  return out;
}

Dynamic WordArray::words() const {
  State &s = *state_;
  if (s.words.is_unit()) {
    // Every held byte is packed, not just the significant ones, so a shortened count can still be
    // grown again afterwards.
    s.words = Dynamic::make_reference(Dynamic::from_array(packed_words(s.held)));
    s.held = {};
  }
  return s.words.clone();
}

void WordArray::set_words(const Dynamic &words) {
  state_->words = shared_words(words);
  state_->held = {};
}

void WordArray::clamp() {
  State &s = *state_;
  if (s.words.is_unit()) {
    s.held.resize(s.sig, 0);
    return;
  }
  scrivel::Array *list = words_array(s.words);
  if (!list)
    return;
  const std::size_t keep = (s.sig + 3) / 4;
  if (list->size() > keep)
    list->resize(keep);
  // Five significant bytes keep two words and mask the second with 0xFF000000. A multiple of four
  // needs no mask, and would ask for a shift by 32, which C++ leaves undefined.
  if (s.sig % 4 != 0 && keep > 0 && keep <= list->size())
    (*list)[keep - 1] =
        signed_word(crypto_word_of((*list)[keep - 1]) & (0xFFFFFFFFu << (32 - 8 * (s.sig % 4))));
}

void WordArray::concat(const WordArray &other) {
  // Both sides are read before the state is written, so a word array can be joined to itself.
  Bytes bytes = this->bytes();
  const Bytes more = other.bytes();
  bytes.insert(bytes.end(), more.begin(), more.end());
  State &s = *state_;
  s.sig = bytes.size();
  if (s.words.is_unit()) {
    s.held = std::move(bytes);
    return;
  }
  // Written into the existing cell where possible, so that a script holding the words sees the
  // longer list.
  if (scrivel::Array *list = words_array(s.words))
    *list = packed_words(bytes);
  else
    s.words = Dynamic::make_reference(Dynamic::from_array(packed_words(bytes)));
}

WordArray WordArray::copy() const {
  WordArray out(state_->held);
  out.state_->sig = state_->sig;
  const Dynamic &list = read_through(state_->words);
  if (list.is(Kind::array)) {
    scrivel::Array elements;
    for (const Dynamic &e : list.as_array())
      elements.push_back(e.clone());
    out.state_->words = Dynamic::make_reference(Dynamic::from_array(std::move(elements)));
  } else if (!state_->words.is_unit()) {
    out.state_->words = list.clone();
  }
  return out;
}

const WordArray *as_word_array(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  if (!v.is(Kind::host) || v.as_host().host_type_id() != WordArray::type_id)
    return nullptr;
  return static_cast<const WordArray *>(&v.as_host());
}

std::string word_array_hex(const WordArray &w) {
  const WordArray::Bytes b = w.bytes();
  std::string out;
  out.reserve(b.size() * 2);
  for (auto byte : b)
    append_hex_byte(out, byte);
  return out;
}

} // namespace selvor::script
