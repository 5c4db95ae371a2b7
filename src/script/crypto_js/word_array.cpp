#include "script/crypto_js/word_array.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"

#include <cmath>

namespace selvor::script {

const WordArray *as_word_array(const scrivel::Dynamic &value) noexcept {
  const scrivel::Dynamic &v = read_through(value);
  if (!v.is(scrivel::Kind::host) || v.as_host().host_type_id() != WordArray::type_id)
    return nullptr;
  return static_cast<const WordArray *>(&v.as_host());
}

std::string word_array_hex(const WordArray &w) {
  std::string out;
  out.reserve(w.bytes.size() * 2);
  for (auto b : w.bytes)
    append_hex_byte(out, b);
  return out;
}

namespace {

std::uint32_t crypto_word_of(const scrivel::Dynamic &value) {
  const scrivel::Dynamic &v = read_through(value);
  if (!v.is_int() && !v.is_float())
    return 0;
  const double x = std::trunc(v.is_int() ? static_cast<double>(v.as_int()) : v.as_float());
  if (!std::isfinite(x))
    return 0;
  return static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::fmod(x, 4294967296.0) + (x < 0 ? 4294967296.0 : 0.0)));
}

} // namespace

void bytes_from_words(std::vector<std::uint8_t> &bytes, const scrivel::Dynamic &words) {
  const scrivel::Dynamic &list = read_through(words);
  const std::size_t count = list.is(scrivel::Kind::array) ? list.as_array().size() : 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = i / 4 < count ? static_cast<std::uint8_t>(crypto_word_of(list.as_array()[i / 4]) >>
                                                         (24 - 8 * (i % 4)))
                             : 0;
}

} // namespace selvor::script
