#include "script/crypto_js/word_array.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"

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

} // namespace selvor::script
