#include "domain/response/json_pretty.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace selvor {

namespace {

// Output straight into a string grown by doubling; Put is a pointer bump.
class FastOut {
public:
  using Ch = char;
  explicit FastOut(std::string &out) : out_(out) {
    out_.resize(std::max<std::size_t>(out_.capacity(), 4096));
    p_ = out_.data();
    end_ = p_ + out_.size();
  }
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
  void finish() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

private:
  void grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(p_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + n));
    p_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }
  std::string &out_;
  char *p_;
  char *end_;
};

} // namespace
} // namespace selvor

// The writer indents through PutN; this makes it one memset.
namespace rapidjson {
inline void PutN(selvor::FastOut &stream, char c, size_t n) { stream.fill(c, n); }
} // namespace rapidjson

namespace selvor {

namespace {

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

  void write_string(const char *s, std::size_t n) {
    os_->Put('"');
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < n) {
      if (i + 8 <= n) {
        std::uint64_t v = 0;
        std::memcpy(&v, s + i, 8);
        if (!needs_escape(v)) {
          i += 8;
          continue;
        }
      }
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      os_->write(s + run, i - run);
      run = ++i;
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
  // In-situ reading decodes strings in place: a copy of the text is the working buffer.
  std::string buffer(text);
  std::string out;
  out.reserve(text.size() * 2 + 16);
  FastOut stream(out);
  Pretty writer(stream);
  writer.SetIndent(' ', 2);
  rapidjson::Reader reader;
  rapidjson::InsituStringStream input(buffer.data());
  // Recursion is bounded by the depth limit, which stops the reader at level 129.
  constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
  const auto result = reader.Parse<flags>(input, writer);
  // A NUL byte reads as the end of the text; the whole text must have been read.
  if (result.IsError() || input.Tell() != text.size())
    return std::nullopt;
  stream.finish();
  return out;
}

} // namespace selvor
