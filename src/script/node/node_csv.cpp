// csv-parse's synchronous parser (csv_parse): rows of fields, never an error.
#include "script/node/node_modules.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace selvor::script::node {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ImmutableString;
using scrivel::Kind;
using scrivel::ScriptMap;

namespace {

using Row = std::vector<std::string>;

// What csv_parse takes from its options argument. The initial values stand when that argument is
// not a map, so a call without options splits on commas, trims nothing and returns rows as arrays
// of text.
struct CsvOptions {
  // Whole UTF-8 characters: a byte of one would split the text's other characters.
  std::string delimiter = ",", quote = "\"", escape = "\"";
  bool skip_empty = false, ltrim = false, rtrim = false, cast = false, relax = false;
  // Counts from 1. prepare_lines treats a value below 1 as 1.
  std::int64_t from_line = 1;
  bool header_row = false;
  // Without names and without header_row, rows come out as arrays; otherwise each row becomes a
  // map.
  std::optional<std::vector<std::string>> names;
};

CsvOptions read_options(const Dynamic &value) {
  CsvOptions o;
  const ScriptMap *m = map_of(value);
  if (!m)
    return o;
  // Only a real boolean counts: a text "true" or the number 1 gives nullopt and so leaves the
  // option off.
  auto flag = [&](std::string_view key) -> std::optional<bool> {
    const Dynamic *v = m->find(key);
    if (v && read_through(*v).is_bool())
      return read_through(*v).as_bool();
    return std::nullopt;
  };
  // Returns the first character of the option's text, or the fallback when it is missing or empty.
  // The result must not be empty: split_rows moves on by the length of what it matched, and an
  // empty match would keep it at the same place for good.
  auto character = [&](std::string_view key, const std::string &fallback) {
    const Dynamic *v = m->find(key);
    const std::string text = v ? script_value_to_text(read_through(*v)) : "";
    if (text.empty())
      return fallback;
    std::size_t len = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the euro sign (E2 82 AC) gives a
    // length of 3, while "||" is cut to "|".
    while (len < text.size() && (static_cast<unsigned char>(text[len]) & 0xc0) == 0x80)
      ++len;
    return text.substr(0, len);
  };
  o.delimiter = character("delimiter", ",");
  o.quote = character("quote", "\"");
  // Read after quote, whose value is its fallback: a quote of ' alone makes '' the way to write
  // one inside a quoted field.
  o.escape = character("escape", o.quote);
  o.skip_empty = flag("skip_empty_lines").value_or(false) || flag("skipEmptyLines").value_or(false);
  // A true trim wins over the other two, so { trim: true, ltrim: false } still trims both sides.
  if (flag("trim").value_or(false)) {
    o.ltrim = o.rtrim = true;
  } else {
    o.ltrim = flag("ltrim").value_or(false);
    o.rtrim = flag("rtrim").value_or(false);
  }
  o.cast = flag("cast").value_or(false) || flag("auto_parse").value_or(false);
  const Dynamic *from = m->find("from_line");
  // The second spelling is looked up only when the first key is absent, not when its value is
  // unusable.
  if (!from)
    from = m->find("fromLine");
  if (from && read_through(*from).is_int())
    o.from_line = read_through(*from).as_int();
  o.relax = flag("relax_column_count").value_or(false);
  if (const Dynamic *c = m->find("columns")) {
    const Dynamic &cols = read_through(*c);
    if (cols.is_bool() && cols.as_bool()) {
      o.header_row = true;
    } else if (cols.is(Kind::array)) {
      // Set before the loop, so that an empty list still counts as given names.
      o.names.emplace();
      for (const Dynamic &n : cols.as_array())
        o.names->push_back(script_value_to_text(read_through(n)));
    }
  }
  return o;
}

bool ascii_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

// Strips each asked side until a character that is not white space. The two bytes of U+00A0 are
// matched and removed together, as removing one alone would leave broken UTF-8.
std::string trim_field(std::string s, bool left, bool right) {
  // White space here is the ASCII kind and U+00A0 (C2 A0), the common ones in CSV data.
  if (left) {
    std::size_t i = 0;
    while (i < s.size()) {
      if (ascii_space(s[i]))
        ++i;
      else if (s.compare(i, 2, "\xc2\xa0") == 0)
        i += 2;
      else
        break;
    }
    s.erase(0, i);
  }
  if (right) {
    while (!s.empty()) {
      if (ascii_space(s.back()))
        s.pop_back();
      else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\xc2\xa0") == 0)
        s.resize(s.size() - 2);
      else
        break;
    }
  }
  return s;
}

// Drops the byte order mark and the lines before from_line, and joins the rest with "\n". This
// runs before quotes are looked at, so a line break inside a quoted field counts as a line, and a
// CRLF there becomes LF. With from_line 2, "a\r\nb\r\n" becomes "b".
std::string prepare_lines(std::string_view text, std::int64_t from_line) {
  // Left in, the mark would become part of the first field and so of the first column's name.
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    std::string_view line = text.substr(at, nl - at);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
    at = nl + 1;
  }
  std::string out;
  // A from_line of 3 skips two lines; one past the end of the text leaves an empty text and no
  // rows.
  const std::size_t skip = from_line > 1 ? static_cast<std::size_t>(from_line - 1) : 0;
  for (std::size_t i = skip; i < lines.size(); ++i) {
    if (i > skip)
      out += '\n';
    out += lines[i];
  }
  return out;
}

// Walks the text once, with quoted telling whether delimiters and line ends are plain text. A
// quote switches the state anywhere in a field, not just at its start, so ab"c,d" is the single
// field abc,d. An unclosed quote takes in the rest of the text.
std::vector<Row> split_rows(std::string_view t, const CsvOptions &o) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false;
  // Closes the field as well as the row, so a blank line yields a row of one empty field, which is
  // the shape skip_empty looks for.
  auto end_record = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
  };
  // i may equal t.size() here, which compare allows, but must not pass it, or compare throws.
  // Advancing only by matched lengths or by one keeps to that.
  auto at = [&](std::size_t i, std::string_view s) { return t.compare(i, s.size(), s) == 0; };
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    // An escape other than the quote works only inside quotes and only before a quote. With a
    // backslash, \" adds a quote, while \n stays as those two characters.
    if (quoted && o.escape != o.quote && at(i, o.escape)) {
      i += o.escape.size();
      if (at(i, o.quote)) {
        field += o.quote;
        i += o.quote.size();
      } else {
        field += o.escape;
      }
      continue;
    }
    if (at(i, o.quote)) {
      i += o.quote.size();
      if (o.escape == o.quote && quoted) {
        // In "a""b" the second quote sees a third behind it and adds one quote to the field; the
        // last sees none and closes it, giving a"b.
        if (at(i, o.quote)) {
          field += o.quote;
          i += o.quote.size();
        } else {
          quoted = false;
        }
      } else {
        quoted = !quoted;
      }
      continue;
    }
    if (!quoted && at(i, o.delimiter)) {
      row.push_back(std::move(field));
      field.clear();
      i += o.delimiter.size();
      continue;
    }
    ++i;
    // i is already past c, so t[i] is the next character, and CRLF ends one record rather than
    // two.
    if (!quoted && c == '\r') {
      if (i < t.size() && t[i] == '\n')
        ++i;
      end_record();
      continue;
    }
    if (!quoted && c == '\n') {
      end_record();
      continue;
    }
    field += c;
  }
  // Takes the last record when no line end follows it. After a final line end both are empty and
  // no row is added, while "a," still gives two fields.
  if (!field.empty() || !row.empty())
    end_record();
  return rows;
}

// Decides whether the whole text is a decimal number before strtod sees it, since strtod also
// takes hexadecimal and stops quietly at trailing text. "1.", ".5" and "-2e3" pass; ".", "1e" and
// "12px" do not.
bool is_float_text(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  const std::string word = ascii_lower(s.substr(i));
  if (word == "inf" || word == "infinity" || word == "nan")
    return true;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      ++i, ++digits;
  }
  if (digits == 0)
    return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
      ++i;
    std::size_t exp = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      ++i, ++exp;
    if (exp == 0)
      return false;
  }
  return i == s.size();
}

// Tries integer, then float, then keeps the text: "007" gives 7 and "1.50" gives 1.5. An empty
// field stays an empty text.
Dynamic cast_value(const std::string &s, bool cast) {
  if (!cast || s.empty())
    return Dynamic::from_text(s);
  {
    std::string_view body = s;
    bool negative = false;
    if (body.starts_with('+') || body.starts_with('-')) {
      negative = body.front() == '-';
      body.remove_prefix(1);
    }
    if (!body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos) {
      std::int64_t v = 0;
      // from_chars takes a minus but no plus, so the text is rebuilt without the plus. Digits too
      // large for 64 bits fail here and go on to become a float.
      std::string text = (negative ? "-" : "") + std::string(body);
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc() && end == text.data() + text.size())
        return Dynamic::from_int(v);
    }
  }
  if (is_float_text(s)) {
    const std::string lower = ascii_lower(s);
    const bool negative = lower.starts_with('-');
    std::string_view w = lower;
    if (w.starts_with('+') || w.starts_with('-'))
      w.remove_prefix(1);
    if (w == "nan")
      return Dynamic::from_float(std::numeric_limits<double>::quiet_NaN());
    if (w == "inf" || w == "infinity")
      return Dynamic::from_float(negative ? -HUGE_VAL : HUGE_VAL);
    return Dynamic::from_float(std::strtod(s.c_str(), nullptr));
  }
  return Dynamic::from_text(s);
}

} // namespace

Dynamic parse_csv_text(std::string_view text, const Dynamic &options) {
  const CsvOptions o = read_options(options);
  std::vector<Row> rows = split_rows(prepare_lines(text, o.from_line), o);
  // Runs before trimming, so a line holding only blanks is kept even when trim is on.
  if (o.skip_empty)
    std::erase_if(rows, [](const Row &r) { return r.size() == 1 && r[0].empty(); });
  for (Row &r : rows)
    for (std::string &f : r)
      f = trim_field(std::move(f), o.ltrim, o.rtrim);
  std::optional<std::vector<std::string>> names = o.names;
  std::size_t first_data = 0;
  std::size_t expected = 0;
  if (o.header_row) {
    if (rows.empty())
      return Dynamic::from_array(Array());
    // The header is taken after trimming but is not cast, so the names stay text.
    names = rows.front();
    expected = rows.front().size();
    first_data = 1;
  } else if (names) {
    expected = names->size();
  } else if (!rows.empty()) {
    expected = rows.front().size();
  }
  // Rows are returned up to the first one of another width, and the rest is dropped without an
  // error: widths 2, 2, 3, 2 give two rows. With relax nothing is cut.
  std::size_t keep = rows.size();
  if (!o.relax)
    for (std::size_t i = first_data; i < rows.size(); ++i)
      if (rows[i].size() != expected) {
        keep = i;
        break;
      }
  Array out;
  for (std::size_t i = first_data; i < keep; ++i) {
    if (!names) {
      Array values;
      for (const std::string &f : rows[i])
        values.push_back(cast_value(f, o.cast));
      out.push_back(Dynamic::from_array(std::move(values)));
      continue;
    }
    ScriptMap m;
    // Under relax a row may be shorter or longer than the names: names without a field get no key,
    // and fields without a name are left out.
    for (std::size_t k = 0; k < std::min(names->size(), rows[i].size()); ++k)
      m.set(ImmutableString((*names)[k]), cast_value(rows[i][k], o.cast));
    out.push_back(Dynamic::from_map(std::move(m)));
  }
  return Dynamic::from_array(std::move(out));
}

namespace {

scrivel::NativeResult f_csv_parse(const scrivel::CallContext &, scrivel::CallArgs a) {
  // Stands in for the options in the one-argument form; it is not a map, so read_options keeps its
  // initial values.
  static const Dynamic none;
  return parse_csv_text(a[0]->as_string().view(), a.size() > 1 ? *a[1] : none);
}

namespace T = scrivel::type_ids;
using native_flags::P;
const scrivel::NativeFnDesc node_csv_table[] = {
    {"csv_parse", f_csv_parse, P, 1, {T::string}, T::array},
    {"csv_parse", f_csv_parse, P, 2, {T::string, T::map}, T::array},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_csv_functions() { return node_csv_table; }

} // namespace selvor::script::node
