#include "domain/response/json_pretty.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_memory.h"

// The reader scans strings and white space 16 bytes at a time; its aligned loads may look up
// to 15 bytes past the text's end, so the working copy below carries that much padding.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selvor {

namespace {

constexpr std::size_t simd_padding = 16;

// A buffer this large is filled faster from huge pages: most of the time of a first write to
// fresh memory goes to its page faults.
void prepare_large_buffer(char *data, std::size_t bytes) {
  if (bytes >= (std::size_t{4} << 20))
    platform::prefer_huge_pages(data, bytes);
}

// Output straight into a buffer given at the start; Put is a pointer bump. Should the text
// grow past that buffer, the rest goes to an overflow string grown by doubling.
class FastOut {
public:
  using Ch = char;
  FastOut(char *buffer, std::size_t size) : p_(buffer), end_(buffer + size), start_(buffer) {}
  void Put(char c) {
    if (p_ == end_)
      grow(1);
    *p_++ = c;
  }
  void fill(char c, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n)
      grow(n);
    std::memset(p_, c, n);
    p_ += n;
  }
  void write(const char *s, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n)
      grow(n);
    std::memcpy(p_, s, n);
    p_ += n;
  }
  void Flush() {}
  // The bytes written into the first buffer.
  std::size_t first_size() const {
    return overflowed_ ? first_size_ : static_cast<std::size_t>(p_ - start_);
  }
  // What did not fit in it.
  std::string take_overflow() {
    if (!overflowed_)
      return {};
    overflow_.resize(static_cast<std::size_t>(p_ - overflow_.data()));
    return std::move(overflow_);
  }

private:
  void grow(std::size_t n) {
    std::size_t used = 0;
    if (!overflowed_) {
      overflowed_ = true;
      first_size_ = static_cast<std::size_t>(p_ - start_);
      overflow_.resize(std::max({first_size_, n, std::size_t{4096}}));
    } else {
      used = static_cast<std::size_t>(p_ - overflow_.data());
      overflow_.resize(std::max(overflow_.size() * 2, used + n));
    }
    p_ = overflow_.data() + used;
    end_ = overflow_.data() + overflow_.size();
  }
  char *p_;
  char *end_;
  char *start_;
  bool overflowed_ = false;
  std::size_t first_size_ = 0;
  std::string overflow_;
};

// The writer indents through PutN, found by argument lookup here; this makes it one memset
// rather than a Put a space.
inline void PutN(FastOut &stream, char c, std::size_t n) { stream.fill(c, n); }

class Pretty : public rapidjson::PrettyWriter<FastOut> {
public:
  using PrettyWriter::PrettyWriter;

  // Numbers go out exactly as they were written (the stock writer quotes raw numbers).
  bool RawNumber(const char *text, rapidjson::SizeType length, bool) {
    return RawValue(text, length, rapidjson::kNumberType);
  }
  // Strings are escaped in runs rather than byte by byte; the escapes are the stock ones.
  bool String(const char *text, rapidjson::SizeType length, bool = false) {
    PrettyPrefix(rapidjson::kStringType);
    write_string(text, length);
    return true;
  }
  bool Key(const char *text, rapidjson::SizeType length, bool = false) {
    return String(text, length);
  }
  // Indentation grows with depth, so deep nesting would make the text explode in size.
  bool StartObject() { return ++depth_ <= max_json_depth && PrettyWriter::StartObject(); }
  bool StartArray() { return ++depth_ <= max_json_depth && PrettyWriter::StartArray(); }
  bool EndObject(rapidjson::SizeType count) {
    --depth_;
    return PrettyWriter::EndObject(count);
  }
  bool EndArray(rapidjson::SizeType count) {
    --depth_;
    return PrettyWriter::EndArray(count);
  }

private:
  // True when one of the eight bytes is a control character, '"' or '\\'.
  static bool needs_escape(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const std::uint64_t control = (v - ones * 0x20) & ~v;
    const std::uint64_t quote = ((v ^ (ones * '"')) - ones) & ~(v ^ (ones * '"'));
    const std::uint64_t slash = ((v ^ (ones * '\\')) - ones) & ~(v ^ (ones * '\\'));
    return ((control | quote | slash) & highs) != 0;
  }

  // The length of the leading run of `s` that needs no escape.
  static std::size_t plain_prefix(const char *s, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                       _mm_cmpeq_epi8(_mm_max_epu8(v, control), control));
      if (const int mask = _mm_movemask_epi8(hit))
        return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v = 0;
      std::memcpy(&v, s + i, 8);
      if (needs_escape(v))
        break;
    }
    for (; i < n; ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x20 || c == '"' || c == '\\')
        return i;
    }
    return n;
  }

  void write_string(const char *s, std::size_t n) {
    os_->Put('"');
    std::size_t run = 0;
    for (std::size_t i = plain_prefix(s, n); i < n; i = run + plain_prefix(s + run, n - run)) {
      os_->write(s + run, i - run);
      run = i + 1;
      const auto c = static_cast<unsigned char>(s[i]);
      switch (c) {
      case '"':
        os_->write("\\\"", 2);
        break;
      case '\\':
        os_->write("\\\\", 2);
        break;
      case '\b':
        os_->write("\\b", 2);
        break;
      case '\f':
        os_->write("\\f", 2);
        break;
      case '\n':
        os_->write("\\n", 2);
        break;
      case '\r':
        os_->write("\\r", 2);
        break;
      case '\t':
        os_->write("\\t", 2);
        break;
      default: {
        const char escape[6] = {
            '\\', 'u', '0', '0', hex_digits_upper[c >> 4], hex_digits_upper[c & 15]};
        os_->write(escape, 6);
      }
      }
    }
    os_->write(s + run, n - run);
    os_->Put('"');
  }

  int depth_ = 0;
};

} // namespace

std::optional<std::string> pretty_print_json(std::string_view text) {
  // One fast pass checks the encoding, so the reader can skip its per-character check.
  if (!url::is_valid_utf8(text))
    return std::nullopt;
  // In-situ reading decodes strings in place: a copy of the text is the working buffer. It
  // and the output are sized without being filled first, so no page is touched twice.
  std::string buffer;
  buffer.resize_and_overwrite(text.size() + simd_padding, [&](char *p, std::size_t n) {
    prepare_large_buffer(p, n);
    std::memcpy(p, text.data(), text.size());
    std::memset(p + text.size(), 0, simd_padding);
    return n;
  });
  bool read = false;
  std::string out, overflow;
  std::exception_ptr failure;
  out.resize_and_overwrite(text.size() * 2 + 16, [&](char *p, std::size_t n) -> std::size_t {
    try {
      prepare_large_buffer(p, n);
      FastOut stream(p, n);
      Pretty writer(stream);
      writer.SetIndent(' ', 2);
      rapidjson::Reader reader;
      rapidjson::InsituStringStream input(buffer.data());
      // Recursion is bounded by the depth limit, which stops the reader at level 129.
      constexpr unsigned flags =
          rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
      const auto result = reader.Parse<flags>(input, writer);
      // A NUL byte reads as the end of the text; the whole text must have been read.
      read = !result.IsError() && input.Tell() == text.size();
      overflow = stream.take_overflow();
      return read ? stream.first_size() : 0;
    } catch (...) { // the buffer must not be left by an exception
      failure = std::current_exception();
      return 0;
    }
  });
  if (failure)
    std::rethrow_exception(failure);
  if (!read)
    return std::nullopt;
  out += overflow;
  return out;
}

} // namespace selvor
