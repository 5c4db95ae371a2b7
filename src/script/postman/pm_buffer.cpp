/*
 * Gives scripts the Buffer, SlowBuffer, Blob and File objects and converts between text and bytes.
 * Script values enter through the class objects, pass through buffer_alloc or buffer_from_value,
 * and end as a BufferObject that owns its bytes in a std::string. buffer_bytes_of takes a copy of
 * those bytes out again, and the other operations use it to recognize a buffer. encode_text turns
 * text into bytes and decode_bytes turns them back, both by the encoding names that
 * normalize_encoding settles. Bad arguments come back as script errors in the words of Node's
 * buffer module.
 */
#include "script/postman/pm_buffer.h"

#include "base/hex.h"
#include "base/try.h"
#include "domain/text/ascii.h"
#include "domain/text/base64.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/run/engine_builder.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace selvor::script::postman {

namespace {

using scrivel::Kind;
using Args = std::vector<Dynamic>;

// Postman's sandbox words its errors as Node's buffer module does.
scrivel::EvalErrorPtr buf_type_error(const std::string &text) {
  return js_error("TypeError: " + text);
}
scrivel::EvalErrorPtr buf_range_error(const std::string &text) {
  return js_error("RangeError: " + text);
}

// Text such as "5" is not a number here, which is how Buffer(5) and Buffer("5") come to differ.
bool buf_is_number(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  return v.is_int() || v.is_float();
}
// The value must have passed buf_is_number; what is no integer is read as a float without a test.
double buf_number(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float();
}

// A byte of a number: truncated and wrapped into 0..255; what is no finite number gives 0.
std::uint8_t to_byte(const Dynamic &v) {
  if (!buf_is_number(v))
    return 0;
  const double x = std::trunc(buf_number(v));
  if (!std::isfinite(x))
    return 0;
  // fmod keeps the sign of x, so a negative remainder is lifted: -1 gives 255, and 257.9 is cut to
  // 257 and gives 1. The range must be right before the cast, as casting a double that does not
  // fit is undefined.
  double m = std::fmod(x, 256.0);
  if (m < 0)
    m += 256.0;
  return static_cast<std::uint8_t>(m);
}

// "0", "1", ...: digits only, no sign and no leading zero.
std::optional<std::uint64_t> parse_index_key(std::string_view name) {
  // The largest 64-bit value has 20 digits, so longer names cannot fit. "0" is an index but "01"
  // is an ordinary property name.
  if (name.empty() || name.size() > 20 || (name.size() > 1 && name[0] == '0'))
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying, because unsigned arithmetic would wrap and make a
    // huge index look like a small one.
    if (n > (UINT64_MAX - digit) / 10)
      return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// A negative number counts from the end and stops at 0: with length 10, -3 gives 7 and -20 gives
// 0. What is no number gives the whole range on its side, but NaN gives 0 even for the end.
std::size_t slice_bound(std::size_t length, const Dynamic &v, bool is_end) {
  if (!buf_is_number(v))
    return is_end ? length : 0;
  const double x = std::trunc(buf_number(v));
  if (std::isnan(x))
    return 0;
  const double len = static_cast<double>(length);
  if (x < 0)
    return static_cast<std::size_t>(std::max(0.0, len + x));
  return static_cast<std::size_t>(std::min(x, len));
}

// The end is raised to the start when it lies before it, so callers can subtract without wrapping:
// length 10 with bounds 7 and 3 gives {7, 7}, an empty range.
std::pair<std::size_t, std::size_t> slice_bounds(std::size_t length, const Dynamic &start,
                                                 const Dynamic &end) {
  const std::size_t b = slice_bound(length, start, false);
  return {b, std::max(b, slice_bound(length, end, true))};
}

// Node decodes both alphabets, padding optional; the first "=" ends the text and any other
// character is skipped.
std::string buf_base64_decode(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char ch : text) {
    int v = -1;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+' || ch == '-')
      v = 62;
    else if (ch == '/' || ch == '_')
      v = 63;
    else if (ch == '=')
      break;
    if (v < 0)
      continue;
    // Old bits are shifted out at the top, which does no harm: at most 12 of the low bits are
    // still waiting to be written.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    // "QQ" brings 16 and 16, that is 12 bits with the value 1040; shifted right by 4 it gives 65,
    // the byte "A". The 4 bits left over at the end are dropped.
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

// Pairs of hex digits (one leading "+" allowed) until the first pair that is none.
std::string buf_hex_decode(std::string_view text) {
  std::string out;
  // A last digit without a partner is ignored, so "4a6" gives the one byte 4a.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = hex_digit_value(text[i]);
    const int lo = hex_digit_value(text[i + 1]);
    if (hi >= 0 && lo >= 0)
      out += static_cast<char>(hi * 16 + lo);
    else if (text[i] == '+' && lo >= 0)
      out += static_cast<char>(lo);
    else
      break;
  }
  return out;
}

// Rewrites the bytes as valid UTF-8. U8_NEXT moves i forward in either case and gives a negative c
// for a malformed sequence, which becomes U+FFFD.
std::string buf_lossy_utf8(std::string_view bytes) {
  std::string out;
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(bytes.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    append_utf8(out, c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

// One buffer as a script sees it. The bytes are its whole state; index assignment and fill change
// them in place, while slices and conversions copy them.
class BufferObject final : public PmClass {
public:
  explicit BufferObject(std::string bytes) : bytes(std::move(bytes)) {}
  std::string bytes;

  std::string_view class_name() const override { return "Buffer"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "length" || name == "byteLength")
      return Dynamic::from_int(static_cast<std::int64_t>(bytes.size()));
    // An index past the end reads as undefined, not as an error. The cast to an unsigned byte
    // keeps 0xff at 255 where char is signed.
    if (const auto i = parse_index_key(name))
      return *i < bytes.size()
                 ? Dynamic::from_int(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(*i)]))
                 : Dynamic();
    for (std::string_view m : methods)
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  NativeResult set_property(const CallContext &, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    // The buffer does not grow: an index past the end and any other name are ignored without an
    // error. Values wrap as in to_byte, so assigning -1 stores 255.
    if (const auto i = parse_index_key(name); i && *i < bytes.size())
      bytes[static_cast<std::size_t>(*i)] = static_cast<char>(to_byte(value));
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    const Dynamic &a0 = arg_or_undefined(a, 0);
    if (name == "toString") {
      // An unknown encoding name ends the call with its error before any bytes are read.
      const auto encoding = SELVOR_TRY(encoding_argument(a0));
      // The bounds count bytes, not characters, so a range that cuts a UTF-8 sequence apart shows
      // U+FFFD at the cut.
      const auto [b, e] =
          slice_bounds(bytes.size(), arg_or_undefined(a, 1), arg_or_undefined(a, 2));
      return NativeResult(
          Dynamic::from_text(decode_bytes(std::string_view(bytes).substr(b, e - b), encoding)));
    }
    // Gives {type: "Buffer", data: [...]}, the form buffer_from_value accepts back.
    if (name == "toJSON")
      return NativeResult(plain_map());
    if (name == "equals") {
      const auto other = buffer_bytes_of(a0);
      if (!other)
        return NativeResult(std::unexpected(buf_type_error(
            "The \"otherBuffer\" argument must be an instance of Buffer or Uint8Array.")));
      return NativeResult(Dynamic::from_bool(*other == bytes));
    }
    if (name == "slice" || name == "subarray") {
      // The bytes are copied into a new buffer, so later writes to either one do not show in the
      // other.
      const auto [b, e] = slice_bounds(bytes.size(), a0, arg_or_undefined(a, 1));
      return NativeResult(new_buffer_value(bytes.substr(b, e - b)));
    }
    if (name == "fill") {
      std::string pattern;
      // The pattern is a buffer's bytes, encoded text or a single byte from a number.
      // buffer_bytes_of returns a copy, so filling a buffer from itself does not change the
      // pattern midway.
      if (auto other = buffer_bytes_of(a0))
        pattern = std::move(*other);
      else if (read_through(a0).is_string())
        pattern = encode_text(js_string_of(a0), js_string_of(arg_or_undefined(a, 3)));
      else
        pattern.push_back(static_cast<char>(to_byte(a0)));
      // The pattern repeats: bytes 1, 2 over a length of 5 give 1, 2, 1, 2, 1. An empty pattern
      // leaves the buffer alone, as the remainder by zero would be undefined.
      if (!pattern.empty())
        for (std::size_t i = 0; i < bytes.size(); ++i)
          bytes[i] = pattern[i % pattern.size()];
      return NativeResult(pm_value(self));
    }
    if (name == "readUInt8") {
      // A missing, negative or NaN offset reads byte 0, and a fraction is cut off.
      double x = buf_is_number(a0) ? std::trunc(buf_number(a0)) : 0;
      if (std::isnan(x) || x < 0)
        x = 0;
      // The constant is 2 to the power of 64 as a double. Casting a value that large to 64 bits is
      // undefined, so it is capped, and the range test below then rejects it.
      const std::uint64_t at =
          x >= 1.8446744073709552e19 ? UINT64_MAX : static_cast<std::uint64_t>(x);
      if (at < bytes.size())
        return NativeResult(Dynamic::from_int(static_cast<std::uint8_t>(bytes[at])));
      // For an empty buffer the upper bound in the message is given as 0, since size() - 1 would
      // wrap to a huge number.
      return NativeResult(std::unexpected(buf_range_error(fmt::format(
          "The value of \"offset\" is out of range. It must be >= 0 and <= {}. Received {}",
          bytes.empty() ? 0 : bytes.size() - 1, at))));
    }
    return NativeResult(
        std::unexpected(buf_type_error("buf." + std::string(name) + " is not a function")));
  }
  // Lists the indexes alone, so three bytes give "0", "1", "2" and length does not appear among
  // the keys.
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    keys.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      keys.push_back(std::to_string(i));
    return keys;
  }
  std::optional<scrivel::Array> element_list() const override {
    scrivel::Array out;
    for (char c : bytes)
      out.push_back(Dynamic::from_int(static_cast<std::uint8_t>(c)));
    return out;
  }
  Dynamic plain_map() const override {
    scrivel::ScriptMap m;
    m.set("type", Dynamic::from_text("Buffer"));
    m.set("data", Dynamic::from_array(*element_list()));
    return Dynamic::from_map(std::move(m));
  }
  std::string text_form() const override { return decode_bytes(bytes, "utf8"); }

private:
  // The names that can be read as properties. A method added to call_method needs its entry here
  // too, or reading it without calling gives undefined.
  static constexpr std::string_view methods[] = {"toString", "toJSON", "equals",   "slice",
                                                 "subarray", "fill",   "readUInt8"};
};

// Writes a number for an error message. Whole numbers go out in full, without an exponent: 1e21
// becomes "1000000000000000000000", and 1.5 stays "1.5".
std::string size_text(double n) {
  if (std::isnan(n))
    return "NaN";
  if (std::isinf(n))
    return n < 0 ? "-inf" : "inf";
  if (n == std::trunc(n))
    return fmt::format("{:.0f}", n);
  return fmt::format("{}", n);
}

// The largest integer up to which a double holds each one exactly. buffer_alloc spells the same
// number out in its message, so the two must change together.
constexpr double max_buffer_size = 9007199254740991.0;

// Checks type, range and the limit on a script's value in that order, all before memory is taken.
// The new bytes are zero, and a fill then repeats its pattern over them.
NativeResult buffer_alloc(const Dynamic &size, const Dynamic &fill, const Dynamic &encoding) {
  if (!buf_is_number(size))
    return std::unexpected(
        buf_type_error("The \"size\" argument must be of type number. Received " +
                       std::string(js_typeof(read_through(size)))));
  const double n = buf_number(size);
  // Written as a negated "in range" so that NaN, which fails every comparison, is rejected as
  // well.
  if (!(n >= 0 && n <= max_buffer_size))
    return std::unexpected(buf_range_error(
        "The value of \"size\" is out of range. It must be >= 0 && <= 9007199254740991. "
        "Received " +
        size_text(n)));
  // Within the range but beyond what a script's value may hold.
  if (std::trunc(n) > static_cast<double>(script_string_bytes))
    return std::unexpected(buf_range_error("Array buffer allocation failed"));
  // A fraction is cut off, so a size of 3.7 gives 3 bytes.
  std::string bytes(static_cast<std::size_t>(std::trunc(n)), '\0');
  std::string pattern;
  if (read_through(fill).is_unit())
    return new_buffer_value(std::move(bytes));
  if (read_through(fill).is_string())
    pattern = encode_text(js_string_of(fill), js_string_of(encoding));
  else if (auto other = buffer_bytes_of(fill))
    pattern = std::move(*other);
  else
    pattern.push_back(static_cast<char>(to_byte(fill)));
  // An empty fill text or buffer leaves the zeros in place and keeps the remainder from dividing
  // by zero.
  if (!pattern.empty())
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = pattern[i % pattern.size()];
  return new_buffer_value(std::move(bytes));
}

// Joins the buffers in list order; one element that is no buffer fails the whole call.
NativeResult buffer_concat(const Dynamic &list_value, const Dynamic &total) {
  const Dynamic &list = read_through(list_value);
  if (!list.is(Kind::array))
    return std::unexpected(buf_type_error("The \"list\" argument must be an instance of Array."));
  std::string bytes;
  for (const auto &e : list.as_array()) {
    auto b = buffer_bytes_of(e);
    if (!b)
      return std::unexpected(
          buf_type_error("The \"list[0]\" argument must be an instance of Buffer or Uint8Array."));
    bytes += *b;
  }
  // A numeric total cuts or pads the joined bytes: three bytes give two with a total of 2, and
  // gain two zero bytes with a total of 5. A negative total gives an empty buffer. Without a
  // number the length stays as joined.
  if (buf_is_number(total)) {
    const double t = std::max(0.0, std::trunc(buf_number(total)));
    if (std::isnan(t) || t > static_cast<double>(script_string_bytes))
      return std::unexpected(buf_range_error("Array buffer allocation failed"));
    bytes.resize(static_cast<std::size_t>(t), '\0');
  }
  return new_buffer_value(std::move(bytes));
}

NativeResult buffer_compare(const Dynamic &x, const Dynamic &y) {
  const auto a = buffer_bytes_of(x), b = buffer_bytes_of(y);
  if (!a || !b)
    return std::unexpected(
        buf_type_error("The \"buf1\" argument must be an instance of Buffer or Uint8Array."));
  // Compares as unsigned bytes so that 0x80 sorts behind 0x7f even where char is signed. When one
  // buffer is the beginning of the other, the shorter sorts first.
  const int c = std::basic_string_view<unsigned char>(
                    reinterpret_cast<const unsigned char *>(a->data()), a->size())
                    .compare(std::basic_string_view<unsigned char>(
                        reinterpret_cast<const unsigned char *>(b->data()), b->size()));
  return Dynamic::from_int(c < 0 ? -1 : c > 0 ? 1 : 0);
}

// Serves calls with and without new: Buffer(5) makes five zero bytes, and anything that is no
// number goes the way of Buffer.from.
NativeResult buffer_call(const Args &a) {
  if (buf_is_number(arg_or_undefined(a, 0)))
    return buffer_alloc(arg_or_undefined(a, 0), Dynamic(), Dynamic());
  return buffer_from_value(arg_or_undefined(a, 0), arg_or_undefined(a, 1));
}

// The class object: kind 0 is `Buffer`, kind 1 `SlowBuffer` (no statics of its own).
class BufferClass final : public PmClass {
public:
  explicit BufferClass(bool slow) : slow_(slow) {}
  std::string_view class_name() const override { return "Buffer"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (slow_)
      return Dynamic();
    if (name == "poolSize")
      return Dynamic::from_int(8192);
    for (std::string_view m : methods)
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // SlowBuffer answers no method call itself, where Buffer turns an unknown name into a type
    // error.
    if (slow_)
      return std::nullopt;
    const Dynamic &a0 = arg_or_undefined(a, 0);
    if (name == "alloc")
      return buffer_alloc(a0, arg_or_undefined(a, 1), arg_or_undefined(a, 2));
    // These also return zeroed bytes, since they share buffer_alloc; further arguments are not
    // read.
    if (name == "allocUnsafe" || name == "allocUnsafeSlow")
      return buffer_alloc(a0, Dynamic(), Dynamic());
    if (name == "from")
      return buffer_from_value(a0, arg_or_undefined(a, 1));
    if (name == "isBuffer")
      return NativeResult(Dynamic::from_bool(buffer_bytes_of(a0).has_value()));
    if (name == "isEncoding")
      return NativeResult(Dynamic::from_bool(read_through(a0).is_string() &&
                                             normalize_encoding(js_string_of(a0)).has_value()));
    // Counts bytes after encoding, not characters: "é" is 2 in utf8, and "4a4b" is 2 in hex.
    if (name == "byteLength") {
      if (auto b = buffer_bytes_of(a0))
        return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(b->size())));
      if (!read_through(a0).is_string())
        return NativeResult(std::unexpected(
            buf_type_error("The \"string\" argument must be of type string or an instance of "
                           "Buffer or ArrayBuffer.")));
      const auto encoding = SELVOR_TRY(encoding_argument(arg_or_undefined(a, 1)));
      return NativeResult(Dynamic::from_int(
          static_cast<std::int64_t>(encode_text(js_string_of(a0), encoding).size())));
    }
    if (name == "concat")
      return buffer_concat(a0, arg_or_undefined(a, 1));
    if (name == "compare")
      return buffer_compare(a0, arg_or_undefined(a, 1));
    return NativeResult(
        std::unexpected(buf_type_error("Buffer." + std::string(name) + " is not a function")));
  }
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const CallContext &, const PmHandle &, Args &a) override {
    return buffer_call(a);
  }
  std::optional<NativeResult> construct(const CallContext &, const PmHandle &, Args &a) override {
    return buffer_call(a);
  }
  bool is_slow() const { return slow_; }

private:
  // Works like the list in BufferObject: a static missing here can be called, but reads as
  // undefined.
  static constexpr std::string_view methods[] = {"alloc",   "allocUnsafe", "allocUnsafeSlow",
                                                 "from",    "isBuffer",    "isEncoding",
                                                 "compare", "byteLength",  "concat"};
  bool slow_;
};

// A Blob or File records only its size, type and, for a File, name and time.
class BlobObject final : public PmClass {
public:
  std::string type;
  // Set for a File and empty for a Blob. class_name, the name and lastModified properties and
  // blob_instance_of all go by its presence, so even an empty file name must be stored.
  std::optional<std::string> name;
  Dynamic last_modified;
  std::int64_t size = 0;

  std::string_view class_name() const override { return name ? "File" : "Blob"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view key) override {
    if (key == "size")
      return Dynamic::from_int(size);
    if (key == "type")
      return Dynamic::from_text(type);
    if (name && key == "name")
      return Dynamic::from_text(*name);
    if (name && key == "lastModified")
      return last_modified.clone();
    return Dynamic();
  }
  std::string text_form() const override { return "[object " + std::string(class_name()) + "]"; }
};

// The constructor object for both kinds. file_ decides the argument order, as File takes its name
// between the parts and the options, and construct reads the options from index 2 or 1
// accordingly.
class BlobClass final : public PmClass {
public:
  explicit BlobClass(bool file) : file_(file) {}
  std::string_view class_name() const override { return file_ ? "File" : "Blob"; }
  bool is_file() const { return file_; }
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const CallContext &, const PmHandle &, Args &) override {
    return NativeResult(
        std::unexpected(js_error("TypeError: Class constructor " + std::string(class_name()) +
                                 " cannot be invoked without 'new'")));
  }
  std::optional<NativeResult> construct(const CallContext &, const PmHandle &, Args &a) override {
    auto blob = std::make_shared<BlobObject>();
    if (const Dynamic &parts = arg_or_undefined(a, 0); parts.is(Kind::array))
      for (const auto &e : parts.as_array()) {
        const Dynamic &part = read_through(e);
        // A buffer counts its bytes and any other part the length of its text, so "é" with a
        // buffer of 3 bytes gives the size 5. The content itself is not kept.
        blob->size += static_cast<std::int64_t>(
            buffer_bytes_of(part) ? buffer_bytes_of(part)->size() : js_string_of(part).size());
      }
    const Dynamic &options = arg_or_undefined(a, file_ ? 2 : 1);
    if (const scrivel::ScriptMap *m = map_of(options))
      if (const Dynamic *t = m->find("type"))
        blob->type = js_string_of(*t);
    if (file_) {
      blob->name = js_string_of(arg_or_undefined(a, 1));
      const scrivel::ScriptMap *m = map_of(options);
      // A given lastModified is kept as it is, without a check; otherwise the current time is
      // taken, in milliseconds since the epoch.
      const Dynamic *when = m ? m->find("lastModified") : nullptr;
      blob->last_modified =
          when ? when->clone()
               : Dynamic::from_int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    }
    return NativeResult(pm_value(blob));
  }

private:
  bool file_;
};

} // namespace

Dynamic new_buffer_value(std::string bytes) {
  return pm_value(std::make_shared<BufferObject>(std::move(bytes)));
}

// Returns a copy, so the caller may move or change it freely. None means the value is no Buffer
// object; arrays and word arrays give none as well, and buffer_from_value handles those itself.
std::optional<std::string> buffer_bytes_of(const Dynamic &value) {
  if (auto *b = dynamic_cast<const BufferObject *>(as_pm_object(value).get()))
    return b->bytes;
  return std::nullopt;
}

// Accepts names in any letter case and maps aliases to one form, so "UCS-2" gives "utf16le" and
// "binary" gives "latin1". A new encoding needs its entry here and a branch in both encode_text
// and decode_bytes, which otherwise treat it as utf8.
std::optional<std::string> normalize_encoding(std::string_view raw) {
  const std::string name = ascii_lower(raw);
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"utf8", "utf8"},        {"utf-8", "utf8"},          {"hex", "hex"},
      {"base64", "base64"},    {"base64url", "base64url"}, {"ascii", "ascii"},
      {"latin1", "latin1"},    {"binary", "latin1"},       {"utf16le", "utf16le"},
      {"utf-16le", "utf16le"}, {"ucs2", "utf16le"},        {"ucs-2", "utf16le"}};
  for (const auto &[accepted, canonical] : names)
    if (name == accepted)
      return std::string(canonical);
  return std::nullopt;
}

// The strict way to read an encoding: undefined means utf8 and an unknown name is an error.
// encode_text and decode_bytes fall back to utf8 instead, so callers that must report a wrong name
// come here first.
std::expected<std::string, scrivel::EvalErrorPtr> encoding_argument(const Dynamic &value) {
  if (read_through(value).is_unit())
    return std::string("utf8");
  const std::string text = js_string_of(value);
  if (auto name = normalize_encoding(text))
    return std::move(*name);
  return std::unexpected(buf_type_error("Unknown encoding: " + text));
}

std::string encode_text(std::string_view text, std::string_view encoding_name) {
  const std::string encoding = normalize_encoding(encoding_name).value_or("utf8");
  if (encoding == "hex")
    return buf_hex_decode(text);
  if (encoding == "base64" || encoding == "base64url")
    return buf_base64_decode(text);
  if (encoding == "latin1" || encoding == "ascii" || encoding == "utf16le") {
    std::string out;
    // Works on UTF-16 units and keeps the low byte: "é" (U+00E9) gives E9, and "€" (U+20AC) gives
    // AC. With utf16le the high byte follows, AC 20. ascii encodes just like latin1 and differs in
    // decode_bytes.
    for (char16_t unit : utf16_of(text)) {
      out += static_cast<char>(unit & 0xff);
      if (encoding == "utf16le")
        out += static_cast<char>(unit >> 8);
    }
    return out;
  }
  return std::string(text);
}

std::string decode_bytes(std::string_view bytes, std::string_view encoding_name) {
  const std::string encoding = normalize_encoding(encoding_name).value_or("utf8");
  if (encoding == "hex")
    return hex_text(bytes);
  if (encoding == "base64")
    return base64_standard(bytes);
  if (encoding == "base64url")
    return base64_url_nopad(bytes);
  if (encoding == "latin1" || encoding == "ascii") {
    std::string out;
    for (char c : bytes) {
      auto b = static_cast<std::uint8_t>(c);
      // ascii drops the high bit, so E9 reads as 69, the letter "i". In latin1 the byte is the
      // code point itself and E9 reads as "é".
      append_utf8(out, encoding == "ascii" ? static_cast<char32_t>(b & 0x7f) : b);
    }
    return out;
  }
  if (encoding == "utf16le") {
    std::u16string units;
    // Pairs the bytes low first, so AC 20 gives U+20AC, and ignores an odd last byte. The unsigned
    // casts keep a byte above 7f from spreading its sign over the other half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return utf8_of(units);
  }
  return buf_lossy_utf8(bytes);
}

// The first kind that fits decides: buffer, word array, string, array, then a map in the form
// toJSON gives. The encoding matters for a string and is not even checked for the others.
NativeResult buffer_from_value(const Dynamic &value, const Dynamic &encoding) {
  if (auto b = buffer_bytes_of(value))
    return new_buffer_value(std::move(*b));
  const Dynamic &v = read_through(value);
  // A CryptoJS word array is the bytes it holds, as the crypto functions give them.
  if (const WordArray *w = as_word_array(v)) {
    // Held in a local because begin and end must come from the same object.
    const WordArray::Bytes b = w->bytes();
    return new_buffer_value(std::string(b.begin(), b.end()));
  }
  if (v.is_string()) {
    const auto name = SELVOR_TRY(encoding_argument(encoding));
    return new_buffer_value(encode_text(v.as_string().view(), name));
  }
  // Each element goes through to_byte, so ["a", 300] gives the bytes 0 and 44.
  auto bytes_of_array = [](const Dynamic &list) {
    std::string out;
    for (const auto &e : read_through(list).as_array())
      out += static_cast<char>(to_byte(e));
    return out;
  };
  if (v.is(Kind::array))
    return new_buffer_value(bytes_of_array(v));
  // Brings back a buffer that went through JSON. A map without type "Buffer" or without an array
  // in data ends in the type error below.
  if (const scrivel::ScriptMap *m = v.is(Kind::map) ? map_of(v) : nullptr) {
    const Dynamic *type = m->find("type");
    const Dynamic *data = m->find("data");
    if (type && js_string_of(*type) == "Buffer" && data && read_through(*data).is(Kind::array))
      return new_buffer_value(bytes_of_array(*data));
  }
  // A plain number ends here too: Buffer.from(5) is an error although Buffer(5) allocates.
  return std::unexpected(
      buf_type_error("The first argument must be of type string or an instance of Buffer, "
                     "ArrayBuffer, or Array or an Array-like Object."));
}

// Each call makes a new class object, so the instance tests below go by the C++ type and not by
// identity.
Dynamic buffer_class_value() { return pm_value(std::make_shared<BufferClass>(false)); }
Dynamic slow_buffer_class_value() { return pm_value(std::make_shared<BufferClass>(true)); }
Dynamic blob_class_value(bool file) { return pm_value(std::make_shared<BlobClass>(file)); }

// None means that cls is no Buffer class and the question is not answered here. Buffer and
// SlowBuffer both accept any buffer.
std::optional<bool> buffer_instance_of(const Dynamic &value, const Dynamic &cls) {
  if (!dynamic_cast<const BufferClass *>(as_pm_object(cls).get()))
    return std::nullopt;
  return buffer_bytes_of(value).has_value();
}

// None again means another class. A File value is an instance of both classes, a Blob value of
// Blob alone.
std::optional<bool> blob_instance_of(const Dynamic &value, const Dynamic &cls) {
  auto *c = dynamic_cast<const BlobClass *>(as_pm_object(cls).get());
  if (!c)
    return std::nullopt;
  auto *b = dynamic_cast<const BlobObject *>(as_pm_object(value).get());
  // A File is a Blob too.
  return b && (!c->is_file() || b->name.has_value());
}

} // namespace selvor::script::postman
