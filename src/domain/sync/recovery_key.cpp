/*
 * Turns a key into text a person can type, and back, by regrouping its bits from eights into
 * fives. A 32-byte key has 256 bits: 51 full symbols and one bit over, which takes a 52nd symbol.
 */
#include "domain/sync/recovery_key.h"

#include <cstdint>

namespace selvor {
namespace {

constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// U is neither in the alphabet nor mapped, so it gives -1 and makes the whole text invalid.
int symbol_value(char c) {
  if (c == 'I' || c == 'L')
    return 1;
  if (c == 'O')
    return 0;
  auto at = alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The Unicode white space characters, as UTF-8 sequences beyond ASCII.
size_t white_space_length(std::string_view s) {
  // `s` must not be empty; the loop in `parse_recovery_key` ensures that.
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d))
    return 1;
  for (std::string_view w : {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                             "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                             "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"})
    if (s.starts_with(w))
      return w.size();
  return 0;
}

} // namespace

std::string recovery_key_text(std::string_view key) {
  std::string symbols;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : key) {
    // Old bits shift out at the top harmlessly, as at most 12 are pending. Byte 0xFF gives "Z"
    // (31) and leaves three bits.
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      symbols += alphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // The bit left of a 32-byte key is padded with four zeros, so the last symbol is "0" or "G".
  if (bits > 0)
    symbols += alphabet[(buffer << (5 - bits)) & 31];
  std::string all = "SV" + symbols;
  std::string out;
  for (size_t i = 0; i < all.size(); i += 6) {
    if (i)
      out += '-';
    out += all.substr(i, 6);
  }
  return out;
}

std::optional<std::string> parse_recovery_key(std::string_view text) {
  std::string compact;
  for (size_t i = 0; i < text.size();) {
    if (size_t w = white_space_length(text.substr(i))) {
      i += w;
      continue;
    }
    char c = text[i++];
    if (c == '-')
      continue;
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    compact += c;
  }
  std::string_view symbols = compact;
  if (symbols.starts_with("SV"))
    symbols.remove_prefix(2);
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : symbols) {
    int v = symbol_value(c);
    if (v < 0)
      return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(v);
    bits += 5;
    if (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  // Only 52 symbols pass: 51 give 31 bytes and 53 give 33. The four bits left over are dropped
  // unread.
  if (out.size() != 32)
    return std::nullopt;
  return out;
}

} // namespace selvor
