/*
 * Turns CSV or JSON text into ordered rows of name and value strings. The file reader picks the
 * parser by extension, and both parsers return the same row shape, but only the JSON one reports
 * value kinds. CSV takes two passes: a character scan splits the text into records, then each
 * later record is paired with the names in the first. Failures come back as error messages, which
 * the file reader rewords to carry the file's name.
 */
#include "features/runner/data_file.h"

#include "base/read_file.h"
#include "domain/json/fields.h"
#include "domain/json/json.h"
#include "domain/text/ascii.h"

namespace selvor::runner {

namespace {

std::expected<std::vector<std::vector<std::string>>, Error> csv_records(std::string_view text) {
  // Starts with one open record because end_field pushes into records.back(); each line break
  // outside quotes opens the next.
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  bool quoted = false;
  // The field's text came from quotes: blanks around them are not its text, inside they are.
  bool was_quoted = false;
  bool any = false;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto end_field = [&] {
    // Both peers' readers trim blanks around a field (a column's name too).
    if (!was_quoted) {
      const auto first = field.find_first_not_of(" \t");
      field = first == std::string::npos
                  ? std::string()
                  : field.substr(first, field.find_last_not_of(" \t") - first + 1);
    }
    records.back().push_back(std::move(field));
    field.clear();
    was_quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      // A doubled quote inside quotes is one literal quote, so "a""b" reads as a"b; the extra step
      // keeps the second from closing the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      // Blanks before an opening quote are dropped. After other text the quote only shields what
      // follows: ab"c,d" is the single field abc,d.
      if (field.find_first_not_of(" \t") == std::string::npos) {
        field.clear();
        was_quoted = true;
      }
      quoted = true;
    } else if (was_quoted && blank(c)) {
      continue;
    } else if (c == ',') {
      end_field();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      end_field();
      records.emplace_back();
      any = false;
    } else {
      field += c;
    }
  }
  if (quoted)
    return std::unexpected(Error("The data file has a quote that is never closed"));
  // False right after a line break, so a final newline adds no field, while a last line without
  // one is still flushed.
  if (any)
    end_field();
  // Removes blank lines and the empty record opened after a final line break. A line holding just
  // a comma stays, as it has two empty fields.
  std::erase_if(records,
                [](const auto &r) { return r.empty() || (r.size() == 1 && r[0].empty()); });
  return records;
}

} // namespace

std::expected<std::vector<OrderedStringMap>, Error> data_rows_from_csv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  auto records = csv_records(text);
  if (!records)
    return std::unexpected(records.error());
  std::vector<OrderedStringMap> rows;
  if (records->empty())
    return rows;
  const auto &names = records->front();
  for (std::size_t r = 1; r < records->size(); ++r) {
    const auto &fields = (*records)[r];
    OrderedStringMap row;
    // With names a,b the record 1 gives b an empty value, and the record 1,2,3 loses its 3.
    for (std::size_t i = 0; i < names.size(); ++i)
      row.set(names[i], i < fields.size() ? fields[i] : std::string());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<std::vector<OrderedStringMap>, Error>
data_rows_from_json(std::string_view text, std::vector<DataKinds> *kinds) {
  auto value = parse_json(text);
  if (!value)
    return std::unexpected(value.error());
  if (!value->is_array())
    return std::unexpected(Error("The data file must hold an array of objects"));
  std::vector<OrderedStringMap> rows;
  std::vector<DataKinds> row_kinds;
  for (const auto &item : value->items()) {
    if (!item.is_object())
      return std::unexpected(Error("The data file must hold an array of objects"));
    OrderedStringMap row;
    DataKinds kind;
    for (const auto &m : item.members()) {
      row.set(m.name, m.value.is_string() ? m.value.text() : compact_text(m.value));
      // emplace keeps an existing entry, so a repeated name must first lose its old kind:
      // {"a":1,"a":"x"} leaves a without one.
      kind.erase(m.name);
      if (m.value.type() == JsonValue::Type::number)
        kind.emplace(m.name, EnvVarKind::number);
      else if (m.value.type() == JsonValue::Type::boolean)
        kind.emplace(m.name, EnvVarKind::boolean);
      else if (!m.value.is_string())
        kind.emplace(m.name, EnvVarKind::json);
    }
    rows.push_back(std::move(row));
    row_kinds.push_back(std::move(kind));
  }
  // Handed over only after the whole array converted, so an error leaves the caller's vector
  // untouched.
  if (kinds)
    *kinds = std::move(row_kinds);
  return rows;
}

std::expected<std::vector<OrderedStringMap>, Error>
read_data_file(const std::filesystem::path &file, std::vector<DataKinds> *kinds) {
  auto text = read_whole_file(file);
  if (!text)
    return std::unexpected(
        Error("Could not read the data file " + file.string() + ": " + text.error().message));
  // The CSV branch never fills kinds, so entries from an earlier file would otherwise be matched
  // to the new rows.
  if (kinds)
    kinds->clear();
  auto rows = iequals_ascii(file.extension().string(), ".json") ? data_rows_from_json(*text, kinds)
                                                                : data_rows_from_csv(*text);
  // The status line shows the message alone: it names the file it is about.
  if (!rows) {
    const std::string name = file.filename().string();
    const std::string &why = rows.error().message;
    constexpr std::string_view lead = "The data file ";
    // Puts the name inside the sentence: "The data file must hold…" becomes "The data file
    // users.json must hold…".
    if (why.starts_with(lead))
      return std::unexpected(Error(std::string(lead) + name + " " + why.substr(lead.size())));
    return std::unexpected(Error("The data file " + name + " could not be read: " + why));
  }
  return rows;
}

} // namespace selvor::runner
