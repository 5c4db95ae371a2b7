/*
 * Rewrites Insomnia's template markup as Selvor placeholders and orders Insomnia's resources and
 * workspaces. One forward scan finds each "{{ }}" or "{% %}" pair and hands its inside to the
 * converter for variables or the one for tags; what a converter does not recognise goes back
 * unchanged and leaves a note. The notes gather in a TemplateTagNotes shared between calls, so its
 * `location` has to name the current item before each conversion. The report then turns them into
 * a single warning.
 */
#include "domain/import/insomnia/insomnia_templates.h"

#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <fmt/format.h>

namespace selvor::importing {
namespace {

// Every character outside ASCII but white space counts as an identifier character: Insomnia's
// names take letters of any script, and no table of Unicode categories tells them from signs.
bool is_identifier_char(char32_t c) {
  // Shutting out 0xfffd, Unicode's replacement character, keeps it from passing as part of an
  // unquoted name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
         c == '-' || c == '_' || (c >= 0x80 && c != 0xfffd && !is_unicode_white_space(c));
}

// The length of the identifier at the start of `text`.
std::size_t identifier_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i;
    // `next` moves past the decoded character, but `i` follows only once it is accepted, so the
    // length ends on a character boundary: "ab c" gives 2.
    if (!is_identifier_char(scrivel::utf8_next(text, next)))
      break;
    i = next;
  }
  return i;
}

void add_note(TemplateTagNotes &notes, std::string note) {
  auto &places = notes.tags[std::move(note)];
  if (std::find(places.begin(), places.end(), notes.location) == places.end())
    places.push_back(notes.location);
}

// "_.a.b", "_['a']['b']": the segments joined with ".", or none.
std::optional<std::string> path_form(std::string_view inner) {
  std::string out;
  // Starts past the "_", which convert_variable has checked along with the "." or "[" after it.
  // "_.a['b c']" gives "a" from the dot branch, then "a.b c" from the bracket branch.
  std::size_t i = 1;
  bool any = false;
  while (i < inner.size()) {
    if (inner[i] == '.') {
      const std::size_t n = identifier_length(inner.substr(i + 1));
      if (n == 0)
        return std::nullopt;
      if (any)
        out += '.';
      out.append(inner.substr(i + 1, n));
      i += 1 + n;
    } else if (inner[i] == '[' && i + 1 < inner.size() &&
               (inner[i + 1] == '\'' || inner[i + 1] == '"')) {
      const char quote = inner[i + 1];
      const std::size_t close = inner.find(quote, i + 2);
      if (close == std::string_view::npos || close + 1 >= inner.size() || inner[close + 1] != ']')
        return std::nullopt;
      if (any)
        out += '.';
      // Quoted segments skip the identifier test that dotted ones go through, so they may hold
      // spaces or dots.
      out.append(inner.substr(i + 2, close - i - 2));
      i = close + 2;
    } else {
      return std::nullopt;
    }
    any = true;
  }
  if (!any)
    return std::nullopt;
  return out;
}

// Accepts dotted names without the "_." prefix. A digit is refused only at the very start: "1a"
// fails, "a.1" passes. An empty part fails too, as in "a..b" or "a.".
bool plain_form(std::string_view inner) {
  if (inner.empty() || (inner[0] >= '0' && inner[0] <= '9'))
    return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = inner.find('.', start);
    // On the last part `dot` is npos and the count exceeds what is left; substr cuts it at the end
    // of `inner`.
    const std::string_view part = inner.substr(start, dot - start);
    if (part.empty() || identifier_length(part) != part.size())
      return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

std::string convert_variable(std::string_view inner, std::string_view raw,
                             TemplateTagNotes &notes) {
  // Text that opens like a path is not tried as a plain name when path_form refuses it.
  if (inner.size() >= 2 && inner[0] == '_' && (inner[1] == '.' || inner[1] == '[')) {
    if (auto path = path_form(inner))
      return "{{" + *path + "}}";
  } else if (plain_form(inner)) {
    return "{{" + std::string(inner) + "}}";
  }
  // Built from the trimmed text, so "{{a b}}" and "{{  a b }}" share one note.
  add_note(notes, "{{ " + std::string(inner) + " }}");
  return std::string(raw);
}

std::string convert_tag(std::string_view inner, std::string_view raw, TemplateTagNotes &notes) {
  const std::size_t space = find_unicode_white_space(inner);
  const std::string_view name = space == std::string_view::npos ? inner : inner.substr(0, space);
  const std::string_view args =
      space == std::string_view::npos ? std::string_view() : inner.substr(space + 1);
  const std::vector<std::string> arguments = template_arguments(args);
  // There is at least one element even without arguments, so front() is valid, and a bare "{% uuid
  // %}" yields the empty `first` accepted below.
  const std::string &first = arguments.front();
  if (name == "now" && first == "unix")
    return "{{$timestamp}}";
  if (name == "now" && first == "iso-8601")
    return "{{$isoTimestamp}}";
  if (name == "uuid" && (first.empty() || first == "v4"))
    return "{{$guid}}";
  // Only the tag's name is noted, which puts uses with different arguments under one entry.
  add_note(notes, "{% " + std::string(name) + " %}");
  return std::string(raw);
}

} // namespace

// Each piece is trimmed before its quotes go: "'iso-8601', ''" gives "iso-8601" and "". Text
// without a comma is one piece, even when empty.
std::vector<std::string> template_arguments(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string_view piece = trim_unicode(text.substr(start, comma - start));
    while (!piece.empty() && (piece.front() == '\'' || piece.front() == '"'))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == '\'' || piece.back() == '"'))
      piece.remove_suffix(1);
    out.emplace_back(piece);
    if (comma == std::string_view::npos)
      return out;
    start = comma + 1;
  }
}

std::string convert_insomnia_templates(std::string_view text, TemplateTagNotes &notes) {
  if (text.find("{{") == std::string_view::npos && text.find("{%") == std::string_view::npos)
    return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t braces = text.find("{{", at);
    const std::size_t tag = text.find("{%", at);
    // npos is the largest value, so min picks the opener that was found, or the earlier of two.
    const std::size_t open = std::min(braces, tag);
    if (open == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, open - at));
    const bool is_tag = open == tag;
    const std::size_t close = text.find(is_tag ? "%}" : "}}", open + 2);
    // An opener without its closer ends the scan: the rest is copied as it stands, with no note.
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      return out;
    }
    // The scan resumes after the closer, so converted output is not scanned again. For "a{{ _.b
    // }}c", `open` is 1, `close` 8 and `at` 10; `inner` is "_.b" and the result "a{{b}}c".
    at = close + 2;
    const std::string_view raw = text.substr(open, at - open);
    const std::string_view inner = trim_unicode(text.substr(open + 2, close - open - 2));
    out += is_tag ? convert_tag(inner, raw, notes) : convert_variable(inner, raw, notes);
  }
}

void report_unresolved_template_tags(const TemplateTagNotes &notes, std::string_view subject,
                                     ImportResult &result) {
  if (notes.tags.empty())
    return;
  std::string entries;
  bool response = false;
  for (const auto &[note, places] : notes.tags) {
    if (!entries.empty())
      entries += " | ";
    entries += note + " in ";
    // Three places are written out and the rest counted: five places end in "(+2 more)".
    for (std::size_t i = 0; i < places.size() && i < 3; ++i) {
      if (i > 0)
        entries += "; ";
      entries += places[i];
    }
    if (places.size() > 3)
      entries += fmt::format(" (+{} more)", places.size() - 3);
    response = response || (note.size() > 10 && note.starts_with("{% response"));
  }
  std::string message = "Insomnia template tag(s) not resolved by Selvor — they arrive verbatim "
                        "and will be sent as written, so replace each with an environment "
                        "variable if the value matters: " +
                        entries;
  if (response)
    message += ". `{% response %}` chains a value from another request's response; set an "
               "environment variable from that response instead";
  add_warning(result, std::string(subject), std::move(message));
}

double insomnia_sort_key(const JsonValue &resource) {
  if (!resource.is_object())
    return 0;
  auto is_number = [](const JsonValue *v) { return v && v->type() == JsonValue::Type::number; };
  // A `metaSortKey` that is no number (null, text) leaves the place to `meta.sortKey`, where the
  // strict reading would give 0: a resource with a sort key of either kind keeps its place
  // instead of moving to the front of its folder.
  if (const JsonValue *key = resource.find("metaSortKey"); is_number(key))
    return std::strtod(key->text().c_str(), nullptr);
  const JsonValue *meta = resource.find("meta");
  const JsonValue *key = meta && meta->is_object() ? meta->find("sortKey") : nullptr;
  return is_number(key) ? std::strtod(key->text().c_str(), nullptr) : 0.0;
}

// Resources with equal keys, such as two without any, are equivalent here, so only a stable sort
// keeps their given order.
bool insomnia_sort_less(const JsonValue &a, const JsonValue &b) {
  return insomnia_sort_key(a) < insomnia_sort_key(b);
}

bool insomnia_workspace_less(const InsomniaListedWorkspace &a, const InsomniaListedWorkspace &b) {
  if (a.project.has_value() != b.project.has_value())
    return !a.project.has_value();
  // Past the first test both have a project or neither has, so `a.project` vouches for
  // `*b.project` too. Project names compare with case, "Zoo" before "api"; workspace names do not.
  if (a.project && *a.project != *b.project)
    return *a.project < *b.project;
  return unicode_lower(a.name) < unicode_lower(b.name);
}

} // namespace selvor::importing
