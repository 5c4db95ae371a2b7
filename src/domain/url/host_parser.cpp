#include "domain/url/percent_encoding.h"

#include "domain/text/ascii.h"
#include "domain/url/url.h"

#include <unicode/uidna.h>

#include <array>
#include <fmt/format.h>

namespace selvor::url {

namespace {

bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
  case 0x00:
  case '\t':
  case '\n':
  case '\r':
  case ' ':
  case '#':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '@':
  case '[':
  case '\\':
  case ']':
  case '^':
  case '|':
    return true;
  default:
    return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// An IPv4 number: decimal, "0x" hex or leading-zero octal. Values past 2^32 saturate.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty())
    return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  if (s.empty())
    return 0;
  std::uint64_t value = 0;
  for (const char c : s) {
    const int d = hex_digit_value(c);
    if (d < 0 || d >= radix)
      return std::nullopt;
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    if (value > (1ULL << 40))
      value = 1ULL << 40;
  }
  return value;
}

bool ends_in_a_number(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty()) {
    if (parts.size() == 1)
      return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
    return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    return last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  }
  return false;
}

std::expected<Host, Error> parse_ipv4(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1)
    parts.pop_back();
  if (parts.size() > 4)
    return std::unexpected("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto n = parse_ipv4_number(part);
    if (!n)
      return std::unexpected("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255)
      return std::unexpected("invalid IPv4 address");
  }
  if (numbers.back() >= (1ULL << (8 * (5 - numbers.size())))) {
    return std::unexpected("invalid IPv4 address");
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    address += numbers[i] << (8 * (3 - i));
  return Host{HostKind::ipv4,
              fmt::format("{}.{}.{}.{}", (address >> 24) & 255, (address >> 16) & 255,
                          (address >> 8) & 255, address & 255)};
}

std::expected<Host, Error> parse_ipv6(std::string_view in) {
  const auto fail = [] { return std::unexpected(Error("invalid IPv6 address")); };
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < in.size() ? static_cast<unsigned char>(in[i]) : -1;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':')
      return fail();
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8)
      return fail();
    if (at(p) == ':') {
      if (compress != -1)
        return fail();
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && hex_digit_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0)
        return fail();
      p -= static_cast<std::size_t>(length);
      if (piece > 6)
        return fail();
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return fail();
          }
        }
        if (at(p) < '0' || at(p) > '9')
          return fail();
        while (at(p) >= '0' && at(p) <= '9') {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return fail();
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255)
            return fail();
          ++p;
        }
        address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(
            address[static_cast<std::size_t>(piece)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4)
          ++piece;
      }
      if (numbers_seen != 4)
        return fail();
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1)
        return fail();
    } else if (at(p) != -1) {
      return fail();
    }
    address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece)],
                address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail();
  }

  // Serialise: the first longest run of two or more zero pieces becomes "::".
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (address[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0)
      ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[static_cast<std::size_t>(i)] == 0)
      continue;
    ignore0 = false;
    if (i == best) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    out += fmt::format("{:x}", address[static_cast<std::size_t>(i)]);
    if (i != 7)
      out += ':';
  }
  out += ']';
  return Host{HostKind::ipv6, out};
}

const UIDNA *uts46() {
  static const UIDNA *idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                               UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                           &status);
  }();
  return idna;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (const char c : domain)
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  bool punycode = false;
  for (const auto label : split_dots(domain)) {
    punycode = punycode || starts_with_iequals_ascii(label, "xn--");
  }
  if (ascii && !punycode) {
    std::string out = ascii_lower(domain);
    if (out.empty())
      return std::nullopt;
    return out;
  }
  const UIDNA *idna = uts46();
  if (idna == nullptr)
    return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n =
      uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                             static_cast<int32_t>(out.size()), &info, &status);
  if (U_FAILURE(status))
    return std::nullopt;
  // Hyphen placement and DNS lengths are not checked by browsers' URL parsers.
  const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                           UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                           UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if ((info.errors & ~ignored) != 0)
    return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  if (out.empty())
    return std::nullopt;
  return out;
}

} // namespace

std::expected<Host, Error> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2)
      return std::unexpected("invalid IPv6 address");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    for (const char c : input) {
      if (is_forbidden_host_byte(static_cast<unsigned char>(c))) {
        return std::unexpected("invalid domain character");
      }
    }
    return Host{input.empty() ? HostKind::empty : HostKind::opaque,
                percent_encode(input, EncodeSet::c0_control)};
  }
  const std::string domain = utf8_lossy(percent_decode(input));
  const auto ascii = domain_to_ascii(domain);
  if (!ascii)
    return std::unexpected("invalid international domain name");
  for (const char c : *ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) {
      return std::unexpected("invalid domain character");
    }
  }
  if (ends_in_a_number(*ascii))
    return parse_ipv4(*ascii);
  return Host{HostKind::domain, *ascii};
}

} // namespace selvor::url
