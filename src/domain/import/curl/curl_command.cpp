/*
 * Turns a pasted curl command line into a CurlCommand. The text first passes through
 * join_continued_lines, which flattens line breaks outside quotes but leaves the quoting in place,
 * then through split_words, which removes it. parse_curl_command walks the words after the curl
 * word and hands each option that has a value to apply, which fills a Reading. Method, query or
 * body and the JSON flag are settled only after the last word, because an option such as -G may
 * follow the data it affects.
 */
#include "domain/import/curl/curl_command.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace selvor::curl {
namespace {

// The quote a scan is inside; join_continued_lines and split_words each keep their own.
enum class Quote : std::uint8_t { none, single, double_ };

// Splits as a shell would: quoted and bare pieces that touch form one word, so a'b c'"d" gives the
// single word "ab cd". A quote still open at the end fails the whole split.
std::expected<std::vector<std::string>, Error> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word from no word at all. For -d '' the second word is empty but
  // started, so it is pushed; without the flag the option would take the next word as its value.
  bool started = false;
  Quote quote = Quote::none;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Comes before the backslash test because a backslash is plain text in single quotes. Copying
    // byte by byte cannot split a character: no byte of a multi-byte UTF-8 sequence equals a
    // quote.
    if (quote == Quote::single) {
      ++i;
      if (c == '\'')
        quote = Quote::none;
      else
        word += c;
      continue;
    }
    if (c == '\\') {
      ++i;
      started = true;
      // A backslash that ends the text has nothing to escape and stands for itself.
      if (i == text.size()) {
        word += '\\';
        continue;
      }
      // The escaped character whole, so a multi-byte one is not split.
      const std::size_t from = i;
      (void)scrivel::utf8_next(text, i);
      word.append(text.substr(from, i - from));
      continue;
    }
    if (quote == Quote::double_) {
      ++i;
      if (c == '"')
        quote = Quote::none;
      else
        word += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      ++i;
      quote = c == '\'' ? Quote::single : Quote::double_;
      started = true;
      continue;
    }
    const std::size_t from = i;
    const char32_t cp = scrivel::utf8_next(text, i);
    // Only a started word is pushed, so a run of blanks yields no empty words. Unicode blanks
    // separate too, such as the no-break spaces that come with text copied from a web page.
    if (is_unicode_white_space(cp)) {
      if (started)
        words.push_back(std::move(word));
      // The word may just have been moved from; clearing gives it a known empty state before
      // reuse.
      word.clear();
      started = false;
      continue;
    }
    word.append(text.substr(from, i - from));
    started = true;
  }
  if (quote != Quote::none)
    return std::unexpected(std::string("Unclosed ") + (quote == Quote::single ? '\'' : '"') +
                           " quote");
  if (started)
    words.push_back(std::move(word));
  return words;
}

// Compares what follows the last slash, so "/usr/bin/curl" matches and "curl-config" does not.
bool is_command_word(std::string_view word) {
  const std::size_t slash = word.rfind('/');
  return (slash == std::string_view::npos ? word : word.substr(slash + 1)) == "curl";
}

enum class Option : std::uint8_t {
  request,
  url,
  header,
  user_agent,
  referer,
  cookie,
  user,
  data,
  data_raw,
  data_binary,
  data_urlencode,
  json,
  form,
  form_string,
};

// The two ways to give one option. After the bare form the value is the next word ("-X POST");
// after the attached prefix it is the rest of the same word ("-XPOST", "--request=POST").
struct OptionSpelling {
  std::string_view bare;
  std::string_view attached;
  Option option;
};

// The "=" that ends a long attached form keeps "--data=" from matching "--data-raw=x". The array
// size must equal the number of rows: a spare row would have empty spellings, and an empty
// attached prefix matches any non-empty word.
constexpr std::array<OptionSpelling, 22> valued_options{{
    {"-X", "-X", Option::request},
    {"--request", "--request=", Option::request},
    {"--url", "--url=", Option::url},
    {"-H", "-H", Option::header},
    {"--header", "--header=", Option::header},
    {"-A", "-A", Option::user_agent},
    {"--user-agent", "--user-agent=", Option::user_agent},
    {"-e", "-e", Option::referer},
    {"--referer", "--referer=", Option::referer},
    {"-b", "-b", Option::cookie},
    {"--cookie", "--cookie=", Option::cookie},
    {"-u", "-u", Option::user},
    {"--user", "--user=", Option::user},
    {"-d", "-d", Option::data},
    {"--data", "--data=", Option::data},
    {"--data-raw", "--data-raw=", Option::data_raw},
    {"--data-binary", "--data-binary=", Option::data_binary},
    {"--data-urlencode", "--data-urlencode=", Option::data_urlencode},
    {"--json", "--json=", Option::json},
    {"-F", "-F", Option::form},
    {"--form", "--form=", Option::form},
    {"--form-string", "--form-string=", Option::form_string},
}};

// Options whose value this reading has no use for: they and their value are skipped, and
// named as not carried.
constexpr std::array<std::string_view, 17> skipped_with_value{"-o",
                                                              "-x",
                                                              "-m",
                                                              "--key",
                                                              "--cert",
                                                              "--proxy",
                                                              "--retry",
                                                              "--output",
                                                              "--cacert",
                                                              "--resolve",
                                                              "--max-time",
                                                              "--interface",
                                                              "--connect-to",
                                                              "--limit-rate",
                                                              "--retry-delay",
                                                              "--request-target",
                                                              "--connect-timeout"};

// curl's own escaping for --data-urlencode: a space as "+", all but letters, digits and "-._~"
// as "%XX".
std::string curl_escape(std::string_view text) {
  // Works on bytes, so a multi-byte character becomes several escapes: "a é" gives "a+%C3%A9".
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == ' ') {
      out += '+';
    } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
               b == '-' || b == '.' || b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      append_hex_byte(out, b, HexCase::upper);
    }
  }
  return out;
}

// For options that hold one value: the first header of that name, compared without case, gets the
// new value and keeps its place and spelling, so "-A x -A y" leaves one User-Agent with "y". A new
// name goes to the end.
void set_header(std::vector<CurlHeader> &headers, std::string_view name, std::string value) {
  for (CurlHeader &h : headers)
    if (iequals_ascii(h.name, name)) {
      h.value = std::move(value);
      return;
    }
  headers.push_back({std::string(name), std::move(value)});
}

// Appends without looking for the same name, so repeated -H options stay separate rows in command
// order.
void add_header_line(std::vector<CurlHeader> &headers, std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    // Without a colon, "X-Empty;" is curl's way to send a header with an empty value; any other
    // such line adds nothing.
    if (line.ends_with(';')) {
      const std::string_view name = trim_unicode(line.substr(0, line.size() - 1));
      if (!name.empty())
        headers.push_back({std::string(name), {}});
    }
    return;
  }
  const std::string_view name = trim_unicode(line.substr(0, colon));
  if (name.empty())
    return;
  std::string_view value = line.substr(colon + 1);
  // Strips leading blanks only; those at the end stay in the value. utf8_next moves i past one
  // whole character, so a multi-byte blank is removed entire.
  while (!value.empty()) {
    std::size_t i = 0;
    if (!is_unicode_white_space(scrivel::utf8_next(value, i)))
      break;
    value.remove_prefix(i);
  }
  headers.push_back({std::string(name), std::string(value)});
}

// Splits at the first "=", so "a=b=c" is the field "a" with the value "b=c", and "f=@x.png" is a
// file field with the path "x.png". Text with no "=" or no name gives no field.
std::optional<CurlFormField> form_field(std::string_view text, bool string_only) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return std::nullopt;
  const std::string_view value = text.substr(eq + 1);
  // --form-string sends its value as text whatever it begins with.
  if (!string_only && value.starts_with('@'))
    return CurlFormField{true, std::string(text.substr(0, eq)), std::string(value.substr(1))};
  return CurlFormField{false, std::string(text.substr(0, eq)), std::string(value)};
}

// What has been read so far. The flags record what was given, not what follows from it;
// parse_curl_command draws the conclusions once every word is read.
struct Reading {
  CurlCommand command;
  std::vector<std::string> data_parts;
  // Set by data options even when the value is empty, and by form fields, since either makes the
  // default method POST.
  bool has_data = false;
  bool get = false;
  bool method_set = false;
  bool url_set = false;
  bool json = false;
  // The last data part came from --json: curl runs a next --json value on into it.
  bool last_part_json = false;
};

// The data a --data-urlencode value sends: what follows the first "=" encoded, a name before
// it kept; "name@file" and "@file" name a file, kept as written.
std::string urlencoded_part(Reading &r, std::string_view value) {
  // Whichever of "=" and "@" comes first decides: "a=b@c" is a named value and gives "a=b%40c",
  // while "a@b=c" names the file "b=c". With neither, all of the text is encoded.
  const std::size_t at = value.find_first_of("=@");
  if (at == std::string_view::npos)
    return curl_escape(value);
  if (value[at] == '@') {
    r.command.data_files.emplace_back(value.substr(at + 1));
    return std::string(value);
  }
  // The name goes out unencoded, and an empty one drops its "=" too: "n=a b" gives "n=a+b", "=a b"
  // gives just "a+b".
  std::string out(value.substr(0, at));
  if (!out.empty())
    out += '=';
  out += curl_escape(value.substr(at + 1));
  return out;
}

// Records one option. A repeated method, URL or login replaces the earlier one, while -H headers,
// form fields and data add up.
void apply(Reading &r, Option option, std::string_view value) {
  CurlCommand &c = r.command;
  // Noting the file name does not change the part: "@body.json" is listed as "body.json" in
  // data_files and stays "@body.json" in the data.
  auto add_data = [&](std::string part, bool may_name_file) {
    if (may_name_file && part.starts_with('@'))
      c.data_files.push_back(part.substr(1));
    // Two --json values in a row make one part: '{"a":1' then ',"b":2}' gives {"a":1,"b":2}. Any
    // other data option between them clears the flag, and the next --json value starts a part of
    // its own, later joined with "&".
    const bool json_part = option == Option::json;
    if (json_part && r.last_part_json)
      r.data_parts.back() += part;
    else
      r.data_parts.push_back(std::move(part));
    r.last_part_json = json_part;
    r.has_data = true;
  };
  switch (option) {
  case Option::request:
    c.method = ascii_upper(value);
    r.method_set = true;
    break;
  case Option::url:
    c.url = std::string(value);
    r.url_set = true;
    break;
  case Option::header:
    add_header_line(c.headers, value);
    break;
  case Option::user_agent:
    set_header(c.headers, "User-Agent", std::string(value));
    break;
  case Option::referer: {
    // "URL;auto" also asks curl to set it on redirects; the request carries the URL.
    std::string_view url = value;
    // A value of only ";auto" leaves no URL, so no Referer header is set.
    if (url.ends_with(";auto"))
      url.remove_suffix(5);
    if (!url.empty())
      set_header(c.headers, "Referer", std::string(url));
    break;
  }
  case Option::cookie:
    set_header(c.headers, "Cookie", std::string(value));
    break;
  case Option::user: {
    // Only the first colon separates: "me:a:b" is the user "me" with the password "a:b". Without a
    // colon the password is empty.
    const std::size_t colon = value.find(':');
    c.basic_auth = colon == std::string_view::npos
                       ? CurlBasicAuth{std::string(value), {}}
                       : CurlBasicAuth{std::string(value.substr(0, colon)),
                                       std::string(value.substr(colon + 1))};
    break;
  }
  // curl treats these two differently only in what it does to a file's contents, and no file is
  // read here.
  case Option::data:
  case Option::data_binary:
    add_data(std::string(value), true);
    break;
  case Option::data_raw:
    add_data(std::string(value), false);
    break;
  case Option::data_urlencode:
    // urlencoded_part has already listed a file name and returns "@file" as written; passing true
    // here would list it a second time.
    add_data(urlencoded_part(r, value), false);
    break;
  case Option::json:
    add_data(std::string(value), true);
    set_header(c.headers, "Accept", "application/json");
    set_header(c.headers, "Content-Type", "application/json");
    r.json = true;
    break;
  case Option::form:
  case Option::form_string:
    // A value that form_field rejects leaves has_data alone, so it does not turn the request into
    // a POST.
    if (auto field = form_field(value, option == Option::form_string)) {
      c.form_fields.push_back(std::move(*field));
      r.has_data = true;
    }
    break;
  }
}

// Needs both signs: a body whose first character after blanks is "{" or "[", and a Content-Type
// containing "application/json". It reads the finished body, so it must run after the data parts
// are joined.
bool body_looks_json(const CurlCommand &c) {
  if (!c.body)
    return false;
  std::string_view body = *c.body;
  while (!body.empty() && (body.front() == ' ' || body.front() == '\t' || body.front() == '\n' ||
                           body.front() == '\r' || body.front() == '\f' || body.front() == '\v'))
    body.remove_prefix(1);
  if (!body.starts_with('{') && !body.starts_with('['))
    return false;
  for (const CurlHeader &h : c.headers)
    if (iequals_ascii(h.name, "Content-Type") &&
        ascii_lower(h.value).find("application/json") != std::string::npos)
      return true;
  return false;
}

} // namespace

// Quotes and the backslashes before them are copied through, because split_words needs them to
// find the words. The quote state is tracked only to know which line breaks to keep.
std::string join_continued_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A line break inside quotes is part of the value (a body of several lines), not a break.
  Quote quote = Quote::none;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == Quote::single) {
      if (c == '\'')
        quote = Quote::none;
      out += c;
      continue;
    }
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '\n') {
        out += ' ';
        ++i;
        continue;
      }
      // Takes "\r\n" as one break, so a command with Windows line endings gets one space for each
      // continuation.
      if (next == '\r') {
        out += ' ';
        ++i;
        if (i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        continue;
      }
      // An escaped quote opens nothing; any other escaped character is looked at on its own
      // next.
      out += c;
      if (next == '\'' || next == '"') {
        out += next;
        ++i;
      }
      continue;
    }
    // Inside double quotes an apostrophe is plain text, so "it's" opens no single quote.
    if (c == '"')
      quote = quote == Quote::double_ ? Quote::none : Quote::double_;
    else if (c == '\'' && quote == Quote::none)
      quote = Quote::single;
    // Single quotes were handled above, so a break kept here is one inside double quotes.
    out += (c == '\n' || c == '\r') && quote == Quote::none ? ' ' : c;
  }
  return std::string(trim_unicode(out));
}

std::expected<CurlCommand, Error> parse_curl_command(std::string_view text) {
  const std::vector<std::string> words = SELVOR_TRY(split_words(join_continued_lines(text)));
  if (words.empty())
    return std::unexpected(std::string("Empty command"));
  // Words before the command word are passed over, such as a copied "$" prompt or a leading
  // variable assignment.
  std::size_t i = 0;
  while (i < words.size() && !is_command_word(words[i]))
    ++i;
  if (i == words.size())
    return std::unexpected(std::string("Expected a curl command"));

  Reading r;
  // Cuts the name at "=", so "--proxy=x" is listed as "--proxy" and its value is left out. The
  // search keeps the list free of duplicates.
  auto not_carried = [&](std::string_view word) {
    const std::string name(word.substr(0, word.find('=')));
    if (std::ranges::find(r.command.not_carried, name) == r.command.not_carried.end())
      r.command.not_carried.push_back(name);
  };
  for (++i; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Only noted here, since data options may still follow; the choice between query and body is
    // made after the loop.
    if (word == "-G" || word == "--get") {
      r.get = true;
      continue;
    }
    // Shares the method with -X, so whichever of the two comes last wins.
    if (word == "-I" || word == "--head") {
      r.command.method = "HEAD";
      r.method_set = true;
      continue;
    }
    bool skipped = false;
    for (const std::string_view s : skipped_with_value)
      if (word == s) {
        not_carried(word);
        // Steps over the value. If the option is the last word, i passes the end and the loop
        // stops without an error.
        ++i;
        skipped = true;
        break;
      }
    if (skipped)
      continue;
    const OptionSpelling *bare = nullptr;
    const OptionSpelling *attached = nullptr;
    // An exact match ends the search, while an attached match is only remembered, so the bare form
    // wins wherever it stands in the table. A short form needs text after its letter to count as
    // attached.
    for (const OptionSpelling &o : valued_options) {
      if (word == o.bare) {
        bare = &o;
        break;
      }
      // A long form carries its value after "=", which may be empty ("--data=" posts nothing).
      const bool long_form = o.attached.ends_with('=');
      if (!attached && word.starts_with(o.attached) &&
          (word.size() > o.attached.size() || long_form))
        attached = &o;
    }
    if (bare) {
      // A referer was read past before it was carried: without a value it still ends nothing.
      if (i + 1 == words.size() && bare->option == Option::referer) {
        not_carried(word);
        continue;
      }
      if (i + 1 == words.size())
        return std::unexpected("Missing value for " + std::string(word));
      // The next word is the value whatever it looks like: "-d -k" sends "-k" as data.
      apply(r, bare->option, words[++i]);
      continue;
    }
    if (attached) {
      apply(r, attached->option, word.substr(attached->attached.size()));
      continue;
    }
    // Passes over this one word only. An option that takes a separate value must be listed in
    // skipped_with_value, or its value would be read as a word of its own and could become the
    // URL.
    if (word.starts_with('-')) {
      not_carried(word);
      continue;
    }
    // The first bare word is the URL and later ones are ignored. A --url option overwrites
    // whatever was set before it.
    if (!r.url_set) {
      r.command.url = std::string(word);
      r.url_set = true;
    }
  }
  if (!r.url_set)
    return std::unexpected(std::string("No URL found in curl command"));
  CurlCommand &c = r.command;
  // An explicit method stands even beside -G or data. Otherwise -d '' gives a POST, because
  // has_data counts the option and not its length.
  if (!r.method_set)
    c.method = r.get || !r.has_data ? "GET" : "POST";
  // Joins as curl does: the parts "a=1" and "b=2" become "a=1&b=2".
  std::string joined;
  for (std::size_t k = 0; k < r.data_parts.size(); ++k) {
    if (k > 0)
      joined += '&';
    joined += r.data_parts[k];
  }
  // When nothing but empty values was given, query and body both stay unset.
  if (!joined.empty())
    (r.get ? c.query : c.body) = std::move(joined);
  // With -G the data went into the query and there is no body to inspect, so only --json can set
  // this.
  c.json_body = r.json || body_looks_json(c);
  return std::move(r.command);
}

} // namespace selvor::curl
