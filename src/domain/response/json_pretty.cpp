#include "domain/response/json_pretty.h"

#include "base/hex.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One pass reads the text and writes the formatted text straight into the result: strings are
// copied in runs and only their escapes are rewritten, so nothing is decoded into a working copy
// and nothing is allocated per value.
namespace selvor {

namespace {

// The most one step writes beyond the input bytes it reads: a comma, a line break and the
// deepest indentation, plus the slack of the fixed-size copies below.
constexpr std::size_t step_room = 2 * max_json_depth + 64;

constexpr char line_breaks[] = "\n                                                            "
                               "                                                            "
                               "                                                            "
                               "                                                            "
                               "                                                            ";
static_assert(sizeof(line_breaks) > 2 * max_json_depth + 1 + 32);

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

enum class Step { done, failed, needs_room };

class Formatter {
public:
  explicit Formatter(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  std::size_t written() const { return written_; }
  // How far into the text the formatting has come.
  std::size_t read() const { return static_cast<std::size_t>(p_ - begin_); }

  // Each line goes to `sink` instead of staying in the result: the result then holds one line
  // at a time.
  void keep_lines_out(PrettyJsonLineSink sink, void *context) {
    sink_ = sink;
    sink_context_ = context;
  }

  // How far the writing has come is told to `progress` at each line break, for another thread.
  void tell_progress(std::atomic<std::size_t> *progress) { progress_ = progress; }

  // Formats only the piece from `from` (the start or a cut) up to `to` (a cut or the end).
  void piece(const JsonCut *from, std::size_t to) {
    if (from) {
      p_ = begin_ + from->at;
      depth_ = from->depth;
      std::memcpy(open_, from->open, static_cast<std::size_t>(from->depth));
      next_ = after_comma();
    }
    piece_ = end_ != begin_ + to;
    end_ = begin_ + to;
    // Kept as lines, a piece after a cut goes on with the line the cut fell in: its
    // indentation is written, its line break went with the piece before.
    if (from && sink_) {
      line_source_ = from->at;
      line_depth_ = from->depth;
      resume_line_ = true;
    }
  }
  // Whether the piece ended at its cut as the text's formatting would reach it: the next
  // piece starts from there.
  bool ends_as(const JsonCut &cut) const {
    return p_ == begin_ + cut.at && depth_ == cut.depth && depth_ > 0 &&
           std::memcmp(open_, cut.open, static_cast<std::size_t>(depth_)) == 0 &&
           next_ == after_comma();
  }

  // Writes the line whose first token is at `source` (or at white space before it), indented
  // `depth` levels, into `o`, which has room for it and `step_room` more; the bytes written.
  std::size_t write_line(std::size_t source, int depth, char *o) {
    char *const first = o;
    p_ = begin_ + source;
    std::memset(o, ' ', 2 * static_cast<std::size_t>(depth));
    o += 2 * static_cast<std::size_t>(depth);
    skip_space();
    bool any = false;
    while (p_ != end_) {
      const char c = *p_;
      if (c == '}' || c == ']') {
        if (any)
          break; // a close after a value is the next line's
        *o++ = *p_++;
      } else if (c == ',') {
        *o++ = *p_++;
        break;
      } else if (c == ':') {
        ++p_;
        *o++ = ':';
        *o++ = ' ';
      } else if (c == '{' || c == '[') {
        *o++ = *p_++;
        skip_space();
        if (p_ == end_ || *p_ != (c == '{' ? '}' : ']'))
          break;
        *o++ = *p_++;
      } else if (c == '"' ? !string(o) : !value(o)) {
        break; // not reached for a text that was formatted whole
      }
      any = true;
      skip_space();
    }
    return static_cast<std::size_t>(o - first);
  }

  // Writes on from `written()` into `out`, which holds `capacity` bytes; stops when the rest
  // might not fit.
  Step run(char *out, std::size_t capacity) {
    char *o = out + written_;
    char *const out_end = out + capacity;
    const auto fits = [&] {
      return static_cast<std::size_t>(out_end - o) >=
             static_cast<std::size_t>(end_ - p_) + step_room;
    };
    const auto stop = [&](Step step) {
      written_ = static_cast<std::size_t>(o - out);
      return step;
    };
    if (resume_line_) {
      resume_line_ = false;
      std::memset(o, ' ', 2 * static_cast<std::size_t>(depth_));
      o += 2 * static_cast<std::size_t>(depth_);
    }
    for (;;) {
      skip_space();
      if (!fits())
        return stop(Step::needs_room);
      if (p_ == end_) {
        if (piece_)
          return stop(Step::done);
        if (next_ != Next::after || depth_ != 0)
          return stop(Step::failed);
        if (sink_ && !end_line(out, o))
          return stop(Step::failed);
        return stop(Step::done);
      }
      switch (next_) {
      case Next::value:
        if (!value(out, o))
          return stop(Step::failed);
        break;
      case Next::key:
        if (*p_ != '"' || !string(o))
          return stop(Step::failed);
        skip_space();
        if (p_ == end_ || *p_ != ':')
          return stop(Step::failed);
        ++p_;
        *o++ = ':';
        *o++ = ' ';
        next_ = Next::value;
        break;
      case Next::after:
        if (depth_ == 0)
          return stop(Step::failed); // more after the root value
        if (*p_ == ',') {
          ++p_;
          *o++ = ',';
          if (!line_break(out, o, depth_))
            return stop(Step::failed);
          next_ = after_comma();
        } else if (*p_ == (open_[depth_ - 1] == '{' ? '}' : ']')) {
          if (!line_break(out, o, depth_ - 1))
            return stop(Step::failed);
          *o++ = *p_++;
          --depth_;
        } else {
          return stop(Step::failed);
        }
        break;
      }
    }
  }

private:
  enum class Next : std::uint8_t { value, key, after };

  Next after_comma() const {
    return depth_ > 0 && open_[depth_ - 1] == '{' ? Next::key : Next::value;
  }

  void skip_space() {
    while (p_ != end_ && is_json_space(*p_))
      ++p_;
  }

  // The line written since `out` goes to the sink.
  bool end_line(char *out, char *o) {
    return sink_(sink_context_, line_source_, line_depth_,
                 {out, static_cast<std::size_t>(o - out)});
  }

  // A line break and `depth` levels of indentation; the copy is of a fixed size where it can
  // be, the step's room taking what runs past. With a sink the line ends there and the next
  // is written over it, from its indentation on.
  bool line_break(char *out, char *&o, int depth) {
    std::size_t n = 1 + 2 * static_cast<std::size_t>(depth);
    const char *from = line_breaks;
    if (sink_) {
      if (!end_line(out, o))
        return false;
      o = out;
      line_source_ = static_cast<std::size_t>(p_ - begin_);
      line_depth_ = depth;
      ++from;
      --n;
    }
    if (n <= 32)
      std::memcpy(o, from, 32);
    else
      std::memcpy(o, from, n);
    o += n;
    if (progress_)
      progress_->store(static_cast<std::size_t>(o - out), std::memory_order_relaxed);
    return true;
  }

  bool value(char *out, char *&o) {
    if (!value(o))
      return false;
    return !opened_ || line_break(out, o, depth_);
  }

  bool value(char *&o) {
    opened_ = false;
    const char c = *p_;
    if (c == '{' || c == '[') {
      if (depth_ == max_json_depth)
        return false; // indentation grows with depth: deep nesting would explode in size
      *o++ = *p_++;
      skip_space();
      const char close = c == '{' ? '}' : ']';
      if (p_ != end_ && *p_ == close) {
        *o++ = *p_++;
        next_ = Next::after;
        return true;
      }
      open_[depth_++] = c;
      opened_ = true;
      next_ = c == '{' ? Next::key : Next::value;
      return true;
    }
    next_ = Next::after;
    if (c == '"')
      return string(o);
    if (c == '-' || is_digit(c))
      return number(o);
    return literal(o, "true") || literal(o, "false") || literal(o, "null");
  }

  bool literal(char *&o, std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0)
      return false;
    std::memcpy(o, word.data(), word.size());
    o += word.size();
    p_ += word.size();
    return true;
  }

  bool number(char *&o) {
    const char *start = p_;
    const auto digits = [&] {
      const char *first = p_;
      while (p_ != end_ && is_digit(*p_))
        ++p_;
      return static_cast<std::size_t>(p_ - first);
    };
    p_ += *p_ == '-' ? 1 : 0;
    if (p_ == end_)
      return false;
    if (*p_ == '0')
      ++p_;
    else if (digits() == 0)
      return false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (digits() == 0)
        return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      p_ += p_ != end_ && (*p_ == '-' || *p_ == '+') ? 1 : 0;
      if (digits() == 0)
        return false;
    }
    // Its text is copied, never its value: a number past a double's range keeps its digits.
    const auto n = static_cast<std::size_t>(p_ - start);
    if (n <= 16 && end_ - start >= 16)
      std::memcpy(o, start, 16);
    else
      std::memcpy(o, start, n);
    o += n;
    return true;
  }

  // A string from its opening quote: runs of plain bytes are copied as they are; escapes are
  // written back in their shortest form, as a decoded text would be escaped.
  bool string(char *&out) {
    // The cursors live in registers here: a store through a char pointer could otherwise
    // change the members, so each would be read again after every byte written.
    const char *p = p_;
    const char *const end = end_;
    char *o = out;
    const auto finish = [&](bool ok) {
      p_ = p;
      out = o;
      return ok;
    };
    *o++ = *p++;
    for (;;) {
#if defined(__SSE2__)
      // Sixteen bytes at a time, copied before they are looked at: the step's room takes what
      // runs past the first byte that needs care.
      const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
      const __m128i control = _mm_set1_epi8(0x1F);
      while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                         _mm_cmpeq_epi8(_mm_max_epu8(v, control), control));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit) | _mm_movemask_epi8(v));
        if (mask != 0) {
          const auto n = static_cast<std::size_t>(__builtin_ctz(mask));
          p += n;
          o += n;
          break;
        }
        p += 16;
        o += 16;
      }
#endif
      while (p != end && plain(*p))
        *o++ = *p++;
      if (p == end)
        return finish(false);
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        *o++ = *p++;
        return finish(true);
      }
      if (c == '\\') {
        p_ = p;
        if (!escape(o))
          return false;
        p = p_;
      } else if (c >= 0x80) {
        // A run of bytes above ASCII holds whole sequences only: it is checked as a whole.
        const char *run = p;
        while (p != end && static_cast<unsigned char>(*p) >= 0x80)
          ++p;
        const auto n = static_cast<std::size_t>(p - run);
        if (!url::is_valid_utf8({run, n}))
          return finish(false);
        std::memcpy(o, run, n);
        o += n;
      } else {
        return finish(false); // a control character must be escaped
      }
    }
  }

  static bool plain(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
  }

  int hex4(const char *at) const {
    int value = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = hex_digit_value(at[k]);
      if (digit < 0)
        return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  bool escape(char *&o) {
    if (end_ - p_ < 2)
      return false;
    const char e = p_[1];
    switch (e) {
    case '"':
    case '\\':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      *o++ = '\\';
      *o++ = e;
      p_ += 2;
      return true;
    case '/':
      *o++ = '/';
      p_ += 2;
      return true;
    case 'u':
      break;
    default:
      return false;
    }
    if (end_ - p_ < 6)
      return false;
    int cp = hex4(p_ + 2);
    if (cp < 0)
      return false;
    p_ += 6;
    if (cp >= 0xDC00 && cp <= 0xDFFF)
      return false; // a low surrogate alone is no character
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u')
        return false;
      const int low = hex4(p_ + 2);
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      p_ += 6;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    write_code_point(o, static_cast<unsigned>(cp));
    return true;
  }

  static void write_code_point(char *&o, unsigned cp) {
    if (cp < 0x20) {
      static constexpr char short_forms[] = "btnvfr";
      if (cp >= '\b' && cp <= '\r' && cp != 0x0B) {
        *o++ = '\\';
        *o++ = short_forms[cp - '\b'];
        return;
      }
      const char escaped[6] = {
          '\\', 'u', '0', '0', hex_digits_upper[cp >> 4], hex_digits_upper[cp & 15]};
      std::memcpy(o, escaped, 6);
      o += 6;
    } else if (cp == '"' || cp == '\\') {
      *o++ = '\\';
      *o++ = static_cast<char>(cp);
    } else if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  const char *begin_;
  const char *p_;
  const char *end_;
  std::size_t written_ = 0;
  int depth_ = 0;
  Next next_ = Next::value;
  // The value just read opened an object or an array: its line ends.
  bool opened_ = false;
  char open_[max_json_depth];
  PrettyJsonLineSink sink_ = nullptr;
  void *sink_context_ = nullptr;
  std::atomic<std::size_t> *progress_ = nullptr;
  std::size_t line_source_ = 0;
  int line_depth_ = 0;
  // The end is a cut, not the text's end.
  bool piece_ = false;
  bool resume_line_ = false;
};

} // namespace

namespace {

bool for_each_line_of(Formatter &formatter, std::size_t bytes) {
  // One line at a time is written, and a line is never longer than what it reads and its
  // indentation: this room is never all touched and never outgrown.
  std::string out;
  for (std::size_t capacity = bytes + 4 * step_room;; capacity *= 2) {
    Step step = Step::failed;
    out.resize_and_overwrite(capacity, [&](char *p, std::size_t n) {
      step = formatter.run(p, n);
      return formatter.written();
    });
    if (step != Step::needs_room)
      return step == Step::done;
  }
}

} // namespace

bool for_each_pretty_json_line(std::string_view text, PrettyJsonLineSink sink, void *context) {
  Formatter formatter(text);
  formatter.keep_lines_out(sink, context);
  return for_each_line_of(formatter, text.size());
}

bool for_each_pretty_json_line_of_part(std::string_view text, const std::vector<JsonCut> &cuts,
                                       std::size_t part, PrettyJsonLineSink sink, void *context) {
  Formatter formatter(text);
  formatter.keep_lines_out(sink, context);
  const std::size_t from = part == 0 ? 0 : cuts[part - 1].at;
  const std::size_t to = part < cuts.size() ? cuts[part].at : text.size();
  formatter.piece(part == 0 ? nullptr : &cuts[part - 1], to);
  return for_each_line_of(formatter, to - from) &&
         (part == cuts.size() || formatter.ends_as(cuts[part]));
}

void append_pretty_json_line(std::string &out, std::string_view text, std::size_t source, int depth,
                             std::size_t length) {
  Formatter formatter(text);
  const std::size_t from = out.size();
  out.resize_and_overwrite(from + length + step_room, [&](char *p, std::size_t) {
    return from + formatter.write_line(source, depth, p + from);
  });
}

namespace {
// Below this a thread costs more than the pages it would back.
constexpr std::size_t populate_from_bytes = std::size_t{8} << 20;
constexpr std::size_t populate_step_bytes = std::size_t{2} << 20;
constexpr std::size_t populate_lead_bytes = std::size_t{16} << 20;
} // namespace

namespace {

std::optional<std::string> pretty_print_on_one_thread(std::string_view text) {
  Formatter formatter(text);
  // Most texts grow by less than their own size; pages of the result never written are never
  // touched, so the room costs no memory. Texts of many short values grow more and are moved
  // once into a larger room, sized from how they grew so far.
  std::size_t capacity = 2 * text.size() + step_room;
  std::string out;
  for (;;) {
    Step step = Step::failed;
    out.resize_and_overwrite(capacity, [&](char *p, std::size_t n) {
      const std::size_t from = formatter.written();
      if (n - from >= (std::size_t{4} << 20))
        platform::prefer_huge_pages(p + from, n - from);
      // The system clears each new page of the result before it is written: another thread
      // has it done a little ahead of the writing, so that the room it backs beyond what is
      // written in the end stays small.
      std::atomic<bool> stop{false};
      std::atomic<std::size_t> progress{from};
      std::jthread ahead;
      if (text.size() >= populate_from_bytes) {
        formatter.tell_progress(&progress);
        ahead = std::jthread([&, from, n] {
          for (std::size_t at = from; at < n && !stop.load(std::memory_order_relaxed);) {
            const std::size_t until =
                std::min(n, progress.load(std::memory_order_relaxed) + populate_lead_bytes);
            if (at >= until) {
              std::this_thread::sleep_for(std::chrono::microseconds(200));
              continue;
            }
            const std::size_t step_bytes = std::min(populate_step_bytes, until - at);
            platform::populate_pages(p + at, step_bytes);
            at += step_bytes;
          }
        });
      }
      step = formatter.run(p, n);
      formatter.tell_progress(nullptr);
      stop.store(true, std::memory_order_relaxed);
      return formatter.written();
    });
    if (step == Step::done)
      return out;
    if (step == Step::failed)
      return std::nullopt;
    const std::size_t read = std::max<std::size_t>(formatter.read(), 1);
    const std::size_t left = text.size() - formatter.read();
    const std::size_t per_byte = formatter.written() / read + 2;
    capacity = formatter.written() + left * per_byte + step_room;
  }
}

} // namespace

namespace {

// The bytes the cut scan reads at a time.
constexpr std::size_t scan_block = 64;

// One share of the text read for its cut, in two rounds beside the other shares: first where
// its strings start and end (the parity of its quotes), then, from whether it starts in a
// string, its brackets and its first comma between values. Brackets are kept relative to the
// share's start: closes of containers opened before it are counted, opens are listed.
struct ShareScan {
  std::string_view text;
  std::size_t from = 0, to = 0;
  // The state at `from`: inside a string, the byte there escaped.
  bool in_string = false;
  bool escaped = false;
  bool quotes_odd = false;
  // What its brackets do: closes of earlier containers, then its own still open.
  struct Brackets {
    int closed = 0;
    int depth = 0;
    char open[max_json_depth];
  };
  Brackets end;
  // The first comma outside a string, with the brackets before it.
  std::size_t comma = std::string_view::npos;
  Brackets at_comma;
  // Opened deeper than any text that formats: the share is not read further.
  bool too_deep = false;

  // A bracket or a comma outside a string at `i`; false ends the share.
  bool structural(std::size_t i) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      if (end.depth == max_json_depth) {
        too_deep = true;
        return false;
      }
      end.open[end.depth++] = c;
    } else if (c == '}' || c == ']') {
      if (end.depth == 0)
        ++end.closed;
      else
        --end.depth;
    } else if (c == ',' && comma == std::string_view::npos) {
      comma = i;
      at_comma = end;
    }
    return true;
  }

  // A byte read one at a time (the text's last few): true to go on.
  template <bool brackets> bool byte(std::size_t i) {
    const char c = text[i];
    if (escaped) {
      escaped = false;
      return true;
    }
    if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      in_string = !in_string;
      quotes_odd = !quotes_odd;
    } else if (brackets && !in_string) {
      return structural(i);
    }
    return true;
  }

  // A byte escapes the next unless it is escaped itself; strings are told apart by the parity
  // of the unescaped quotes before each byte. Outside a string no byte escapes in a text that
  // formats; one that does is found by the formatting.
  template <bool brackets> bool block(std::size_t i) {
#if defined(__SSE2__)
    std::uint64_t quotes = 0, slashes = 0, marks = 0;
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
    const __m128i comma_byte = _mm_set1_epi8(','), lower = _mm_set1_epi8(0x20);
    const __m128i opens = _mm_set1_epi8('{'), closes = _mm_set1_epi8('}');
    const auto bits = [](__m128i m) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
    };
    for (std::size_t k = 0; k < scan_block; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i + k));
      quotes |= bits(_mm_cmpeq_epi8(v, quote)) << k;
      slashes |= bits(_mm_cmpeq_epi8(v, slash)) << k;
      if (brackets) {
        // '[' and ']' are '{' and '}' without the 0x20 bit.
        const __m128i folded = _mm_or_si128(v, lower);
        __m128i m = _mm_or_si128(_mm_cmpeq_epi8(folded, opens), _mm_cmpeq_epi8(folded, closes));
        if (comma == std::string_view::npos)
          m = _mm_or_si128(m, _mm_cmpeq_epi8(v, comma_byte));
        marks |= bits(m) << k;
      }
    }
    std::uint64_t escapes = escaped ? 1 : 0;
    escaped = false;
    for (std::uint64_t left = slashes & ~escapes; left != 0;) {
      const int j = __builtin_ctzll(left);
      left &= left - 1;
      if (j == 63) {
        escaped = true;
      } else {
        escapes |= std::uint64_t{1} << (j + 1);
        left &= ~(std::uint64_t{1} << (j + 1));
      }
    }
    quotes &= ~escapes;
    const bool odd = (__builtin_popcountll(quotes) & 1) != 0;
    quotes_odd = quotes_odd != odd;
    if (!brackets)
      return true;
    std::uint64_t inside = quotes;
    for (int shift = 1; shift < 64; shift *= 2)
      inside ^= inside << shift;
    if (in_string)
      inside = ~inside;
    in_string = in_string != odd;
    for (marks &= ~inside; marks != 0; marks &= marks - 1)
      if (!structural(i + static_cast<std::size_t>(__builtin_ctzll(marks))))
        return false;
    return true;
#else
    for (std::size_t k = i; k < i + scan_block; ++k)
      if (!byte<brackets>(k))
        return false;
    return true;
#endif
  }

  template <bool brackets> void read() {
    const bool start_in_string = in_string, start_escaped = escaped;
    std::size_t i = from;
    for (; i + scan_block <= to; i += scan_block)
      if (!block<brackets>(i))
        return;
    for (; i < to; ++i)
      if (!byte<brackets>(i))
        return;
    if (!brackets)
      in_string = start_in_string, escaped = start_escaped;
  }
};

} // namespace

// Each cut is at the first comma between values in its share of the text. The scan reads only
// quotes, escapes and brackets; each piece checks that the one before it ended where and as its
// cut says, so a text the scan misreads is formatted on one thread.
std::vector<JsonCut> cut_json_text(std::string_view text, std::size_t pieces) {
  std::vector<JsonCut> cuts;
  if (pieces < 2 || text.size() < pieces * scan_block)
    return cuts;
  std::vector<ShareScan> shares(pieces);
  for (std::size_t k = 0; k < pieces; ++k) {
    shares[k].text = text;
    shares[k].from = text.size() / pieces * k / scan_block * scan_block;
    if (k > 0)
      shares[k - 1].to = shares[k].from;
  }
  shares.back().to = text.size();
  // Each share but the first starts escaped after an odd run of backslashes.
  for (std::size_t k = 1; k < pieces; ++k) {
    std::size_t run = 0;
    while (run < shares[k].from && text[shares[k].from - 1 - run] == '\\')
      ++run;
    shares[k].escaped = run % 2 == 1;
  }
  const auto on_threads = [&](auto &&work) {
    std::vector<std::jthread> pool;
    for (std::size_t k = 1; k < pieces; ++k)
      pool.emplace_back([&, k] { work(shares[k]); });
    work(shares[0]);
  };
  on_threads([](ShareScan &share) { share.read<false>(); });
  for (std::size_t k = 1; k < pieces; ++k)
    shares[k].in_string = shares[k - 1].in_string != shares[k - 1].quotes_odd;
  on_threads([](ShareScan &share) { share.read<true>(); });
  // The containers open at each share's start, from the shares before it.
  JsonCut open;
  for (std::size_t k = 0; k < pieces; ++k) {
    const ShareScan &share = shares[k];
    const auto apply = [&](const ShareScan::Brackets &b, JsonCut &into) {
      if (b.closed > into.depth || into.depth - b.closed + b.depth > max_json_depth)
        return false;
      into.depth -= b.closed;
      std::memcpy(into.open + into.depth, b.open, static_cast<std::size_t>(b.depth));
      into.depth += b.depth;
      return true;
    };
    if (k > 0 && share.comma != std::string_view::npos) {
      JsonCut cut = open;
      if (apply(share.at_comma, cut) && cut.depth > 0) {
        cut.at = share.comma + 1;
        cuts.push_back(cut);
      }
    }
    if (share.too_deep || !apply(share.end, open))
      break;
  }
  return cuts;
}

namespace {

// Below this a text is formatted on one thread: the threads would cost more than they save.
constexpr std::size_t bytes_for_pieces = std::size_t{8} << 20;
constexpr std::size_t bytes_per_piece = std::size_t{4} << 20;
constexpr std::size_t most_pieces = 8;

} // namespace

namespace {

// A piece formatted into its room of the result's block: where it is and how long.
struct WrittenPiece {
  std::size_t at = 0;
  std::size_t bytes = 0;
};

// Moves the pieces down behind one another, a stretch at a time; the bytes of the result. The
// pages a stretch is read from go back as soon as it is read when no later stretch is moved
// onto them (past the result's end), and before that end too once the pages held twice pass a
// small share of the result: moved whole, a piece moved onto the unwritten end of the room
// before it would be backed twice until the end. A page given back and moved onto later costs
// a fault: only as many go back as keep the result near its own size.
std::size_t move_pieces_down(char *p, const std::vector<WrittenPiece> &pieces) {
  std::size_t total = 0;
  for (const WrittenPiece &piece : pieces)
    total += piece.bytes;
  const std::size_t most_over = total / 64;
  constexpr std::size_t stretch = std::size_t{4} << 20;
  std::size_t unmoved = total;
  // Stretches read and kept, past where the moving has come, in order.
  std::deque<std::pair<std::size_t, std::size_t>> kept;
  std::size_t kept_bytes = 0;
  std::size_t size = 0;
  for (const WrittenPiece &piece : pieces) {
    for (std::size_t done = 0; done < piece.bytes; done += stretch) {
      const std::size_t n = std::min(stretch, piece.bytes - done);
      const std::size_t from = piece.at + done;
      std::memmove(p + size + done, p + from, n);
      unmoved -= n;
      const std::size_t moved_to = size + done + n;
      while (!kept.empty() && kept.front().first < moved_to) {
        auto &front = kept.front();
        const std::size_t under = std::min(front.second, moved_to) - front.first;
        kept_bytes -= under;
        front.first += under;
        if (front.first == front.second)
          kept.pop_front();
      }
      const std::size_t lo = std::max(from, moved_to), hi = from + n;
      if (hi <= lo)
        continue;
      if (lo >= total || moved_to + unmoved + kept_bytes + (hi - lo) > total + most_over) {
        platform::release_pages(p + lo, hi - lo);
      } else {
        kept.emplace_back(lo, hi);
        kept_bytes += hi - lo;
      }
    }
    size += piece.bytes;
  }
  return size;
}

} // namespace

std::optional<std::string> pretty_print_json_in_pieces(std::string_view text, std::size_t pieces) {
  const std::vector<JsonCut> cuts = cut_json_text(text, pieces);
  if (cuts.empty())
    return pretty_print_on_one_thread(text);
  const std::size_t count = cuts.size() + 1;
  struct Piece {
    std::size_t room_at = 0;
    std::size_t room = 0;
    std::size_t written = 0;
    // Where a piece that outgrew its room went on.
    std::string spilled;
    bool ok = false;
  };
  std::vector<Piece> parts(count);
  std::size_t total_room = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t from = k == 0 ? 0 : cuts[k - 1].at;
    const std::size_t to = k + 1 < count ? cuts[k].at : text.size();
    parts[k].room_at = total_room;
    parts[k].room = 2 * (to - from) + step_room;
    total_room += parts[k].room;
  }
  const auto format_piece = [&](char *out, std::size_t k) {
    Piece &part = parts[k];
    Formatter formatter(text);
    formatter.piece(k == 0 ? nullptr : &cuts[k - 1], k + 1 < count ? cuts[k].at : text.size());
    Step step = formatter.run(out + part.room_at, part.room);
    for (std::size_t room = 2 * part.room; step == Step::needs_room; room *= 2) {
      part.spilled.resize_and_overwrite(room, [&](char *p, std::size_t n) {
        if (part.spilled.empty())
          std::memcpy(p, out + part.room_at, formatter.written());
        step = formatter.run(p, n);
        return formatter.written();
      });
    }
    part.written = formatter.written();
    part.ok = step == Step::done && (k + 1 == count || formatter.ends_as(cuts[k]));
  };
  // Each piece is written into its own room of one block, then moved down behind the one
  // before it. Rooms of their own blocks would cost more: each one's pages are backed apart.
  std::string out, joined;
  bool ok = true, spilled = false;
  out.resize_and_overwrite(total_room, [&](char *p, std::size_t) {
    platform::prefer_huge_pages(p, total_room);
    {
      std::vector<std::jthread> pool;
      for (std::size_t k = 1; k < count; ++k)
        pool.emplace_back([&, k] { format_piece(p, k); });
      format_piece(p, 0);
    }
    std::size_t size = 0;
    for (const Piece &part : parts) {
      ok = ok && part.ok;
      spilled = spilled || !part.spilled.empty();
    }
    if (ok && spilled) {
      // Rare (a text of many short values): the pieces are joined in a result of their own.
      for (const Piece &part : parts)
        joined.append(part.spilled.empty() ? std::string_view(p + part.room_at, part.written)
                                           : std::string_view(part.spilled));
    }
    if (!ok || spilled)
      return std::size_t{0};
    // Each piece fits its room: it moves only down, and never onto a room after its own.
    std::vector<WrittenPiece> written;
    written.reserve(parts.size());
    for (const Piece &part : parts)
      written.push_back({part.room_at, part.written});
    size = move_pieces_down(p, written);
    if (total_room > size)
      platform::release_pages(p + size, total_room - size);
    return size;
  });
  if (!ok)
    return pretty_print_on_one_thread(text); // it says whether the text is JSON
  return spilled ? std::move(joined) : std::move(out);
}

std::optional<std::string> pretty_print_json(std::string_view text) {
  // Byte-order marks before the text, any number of them, are no part of it.
  while (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  if (text.size() < bytes_for_pieces)
    return pretty_print_on_one_thread(text);
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  return pretty_print_json_in_pieces(
      text, std::min({threads, most_pieces, text.size() / bytes_per_piece}));
}

} // namespace selvor
