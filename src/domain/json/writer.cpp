/*
 * Turns JSON values into text along two paths that share append_json_string for quoting.
 * JsonWriter appends to one buffer as its methods are called: counts_ is a stack with an entry per
 * open container, and after_key_ tells the next value that its separator is already written. Each
 * begin therefore needs its matching end, and inside an object each value needs a key first.
 * append_with_comments instead recurses over a finished value and its notes, and uses a JsonWriter
 * just for the scalars.
 */
#include "domain/json/writer.h"

#include "domain/json/utf8.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace selvor {

namespace {

bool json_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

} // namespace

void append_json_string(std::string &out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Most text needs no escape: a run of plain characters goes over in one append.
    std::size_t plain = i;
    while (plain < text.size() && json_plain(static_cast<unsigned char>(text[plain])))
      ++plain;
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      // The loop's ++i then lands on the first byte that is not plain: for `ab"c` the run ends at
      // 2, i becomes 1, and the next round sees the quote.
      i = plain - 1;
      continue;
    }
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      // Bytes that are no UTF-8 would make the file unreadable: each becomes U+FFFD.
      const std::size_t len = utf8_sequence_length(text.substr(i));
      // One byte is replaced at a time and the next is examined afresh: E2 82 followed by "A"
      // gives two U+FFFD and keeps the "A".
      if (len == 0) {
        out += "\xef\xbf\xbd";
      } else {
        out.append(text.substr(i, len));
        i += len - 1;
      }
      continue;
    }
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20)
        out += fmt::format("\\u{:04x}", c);
      else
        out += ch;
    }
  }
  out += '"';
}

// The depth comes from counts_, so the end methods pop their entry first: the closing bracket then
// lines up with the line that opened it.
void JsonWriter::newline_indent() {
  out_ += '\n';
  out_.append(counts_.size() * 2, ' ');
}

void JsonWriter::before_value() {
  // key() has already counted the member and written the comma and indent, so its value follows on
  // the same line.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty())
    return;
  if (counts_.back()++ > 0)
    out_ += ',';
  if (layout_ == JsonLayout::pretty)
    newline_indent();
}

// Needs an open object, because it counts the member in the innermost entry of counts_.
void JsonWriter::key(std::string_view name) {
  if (counts_.back()++ > 0)
    out_ += ',';
  if (layout_ == JsonLayout::pretty)
    newline_indent();
  append_json_string(out_, name);
  out_ += layout_ == JsonLayout::pretty ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  counts_.push_back(0);
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  counts_.push_back(0);
}

void JsonWriter::end_object() {
  const std::size_t count = counts_.back();
  counts_.pop_back();
  // An empty container gets no line break, which leaves "{}" in the pretty layout too.
  if (count > 0 && layout_ == JsonLayout::pretty)
    newline_indent();
  out_ += '}';
}

void JsonWriter::end_array() {
  const std::size_t count = counts_.back();
  counts_.pop_back();
  if (count > 0 && layout_ == JsonLayout::pretty)
    newline_indent();
  out_ += ']';
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::number(std::uint64_t value) {
  before_value();
  out_ += fmt::format("{}", value);
}

void JsonWriter::number(std::int64_t value) {
  before_value();
  out_ += fmt::format("{}", value);
}

void JsonWriter::number(float value) {
  // Decided before before_value() runs, since null() calls it itself and a second call would count
  // and separate the value twice.
  if (!std::isfinite(value)) {
    null();
    return;
  }
  before_value();
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, end);
  // 3.0f comes out of to_chars as "3" and becomes "3.0"; 1e+20 already has an exponent and stays
  // as it is.
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  out_ += text;
}

void JsonWriter::value(const JsonValue &v) {
  switch (v.type()) {
  case JsonValue::Type::null:
    null();
    break;
  case JsonValue::Type::boolean:
    boolean(v.as_bool());
    break;
  case JsonValue::Type::number:
    // The stored text is copied without parsing, so digits beyond a double's precision survive.
    before_value();
    out_ += v.text();
    break;
  case JsonValue::Type::string:
    string(v.text());
    break;
  case JsonValue::Type::array:
    begin_array();
    for (const JsonValue &item : v.items())
      value(item);
    end_array();
    break;
  case JsonValue::Type::object:
    begin_object();
    for (const JsonMember &member : v.members()) {
      key(member.name);
      value(member.value);
    }
    end_object();
    break;
  }
}

namespace {

void append_with_comments(std::string &out, const JsonValue &v, std::size_t indent) {
  const bool is_array = v.is_array();
  if (!is_array && !v.is_object()) {
    JsonWriter scalar(JsonLayout::compact);
    scalar.value(v);
    out += scalar.text();
    return;
  }
  static const JsonNotes no_notes;
  const JsonNotes &notes = v.notes() ? *v.notes() : no_notes;
  const std::size_t count = is_array ? v.items().size() : v.members().size();
  // An empty container that holds comments still opens over several lines, to give them a place.
  if (count == 0 && notes.comments_at_end.empty()) {
    out += is_array ? "[]" : "{}";
    return;
  }
  const std::string pad(indent + 2, ' ');
  out += is_array ? "[\n" : "{\n";
  for (std::size_t i = 0; i < count; ++i) {
    const JsonValue &item = is_array ? v.items()[i] : v.members()[i].value;
    const JsonNotes &item_notes = item.notes() ? *item.notes() : no_notes;
    for (const std::string &c : item_notes.comments_before)
      out += pad + c + "\n";
    out += pad;
    if (!is_array) {
      append_json_string(out, v.members()[i].name);
      out += ": ";
    }
    append_with_comments(out, item, indent + 2);
    // The comma goes before the comment: after one that runs to the end of the line, it would be
    // part of the comment.
    if (i + 1 < count)
      out += ',';
    if (!item_notes.comment_after.empty())
      out += " " + item_notes.comment_after;
    out += '\n';
  }
  for (const std::string &c : notes.comments_at_end)
    out += pad + c + "\n";
  out += std::string(indent, ' ');
  out += is_array ? ']' : '}';
}

} // namespace

// The outermost value's own comments_before and comment_after are not written; what it holds
// inside its brackets is.
std::string json_text_with_comments(const JsonValue &value) {
  std::string out;
  append_with_comments(out, value, 0);
  return out;
}

} // namespace selvor
