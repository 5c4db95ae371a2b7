/*
 * Stamps display texts with revision numbers and decodes received bytes into valid UTF-8. The
 * decoder goes through the bytes once, copies well-formed sequences and resumes behind each
 * replaced one.
 */
#include "domain/response_record.h"

#include <atomic>

namespace selvor {

std::uint64_t next_display_revision() {
  // Relaxed order is enough: callers need distinct numbers, not an ordering of other memory.
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ResponseRecord::set_display(std::string text) {
  display = std::make_shared<const std::string>(std::move(text));
  display_revision = next_display_revision();
}

std::string decode_utf8_lossy(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  auto continuation = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = at(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The longest well-formed prefix (Unicode's "maximal subpart") becomes one U+FFFD.
    std::size_t need = 0;
    // Bounds of the second byte. They narrow for E0, ED, F0 and F4 to shut out overlong forms,
    // surrogates and values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0)
        lo = 0xA0;
      if (c == 0xED)
        hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0)
        lo = 0x90;
      if (c == 0xF4)
        hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      if (j >= bytes.size() || !continuation(j) || (k == 0 && (at(j) < lo || at(j) > hi))) {
        ok = false;
        break;
      }
    }
    if (ok)
      out.append(bytes.substr(i, need + 1));
    else
      out += kReplacement;
    // After a failure j is at the first byte that did not fit, which is read again: E2 82 41 gives
    // U+FFFD and then A.
    i = ok ? i + need + 1 : j;
  }
  return out;
}

} // namespace selvor
