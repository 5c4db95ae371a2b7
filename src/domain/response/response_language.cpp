/*
 * Picks the colouring of a response body in two steps. The first content-type header is cut down
 * to its lower-case media type and matched by fragments; without that header, or when its type is
 * not recognised, the start of the shown text decides, with plain text as the last resort. A
 * separate lookup turns the result into its name.
 */
#include "domain/response/response_language.h"

#include "domain/text/ascii.h"

#include <array>
#include <optional>
#include <string>

namespace selvor {

namespace {

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::optional<ResponseLanguage> from_media_type(std::string_view m) {
  if (contains(m, "json"))
    return ResponseLanguage::Json;
  // Tested before xml, because "application/xhtml+xml" contains both words and is coloured as
  // HTML.
  if (contains(m, "html"))
    return ResponseLanguage::Html;
  if (contains(m, "xml"))
    return ResponseLanguage::Xml;
  if (m == "text/css" || m.ends_with("/css"))
    return ResponseLanguage::Css;
  if (contains(m, "javascript") || contains(m, "ecmascript") || m == "text/js")
    return ResponseLanguage::JavaScript;
  if (contains(m, "markdown"))
    return ResponseLanguage::Markdown;
  if (contains(m, "yaml") || contains(m, "yml"))
    return ResponseLanguage::Yaml;
  if (m == "text/csv" || m.ends_with("/csv"))
    return ResponseLanguage::Csv;
  return std::nullopt;
}

ResponseLanguage from_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n' || text[i] == '\f' || text[i] == '\v'))
    ++i;
  text.remove_prefix(i);
  if (text.starts_with('{') || text.starts_with('['))
    return ResponseLanguage::Json;
  // Must come before the general '<' test below, which would report an XML document as HTML.
  if (text.starts_with("<?xml"))
    return ResponseLanguage::Xml;
  for (std::string_view html : {"<!DOCTYPE html", "<!doctype html", "<html", "<HTML"})
    if (text.starts_with(html))
      return ResponseLanguage::Html;
  if (text.starts_with('<') && contains(text, ">"))
    return ResponseLanguage::Html;
  return ResponseLanguage::Plain;
}

} // namespace

ResponseLanguage response_language_for(const std::vector<HeaderPair> &headers,
                                       std::string_view shown) {
  for (const HeaderPair &h : headers) {
    if (!iequals_ascii(h.name, "content-type"))
      continue;
    std::string_view value = h.value;
    // Without a ';' the find gives npos and the whole value is kept; "Text/HTML; charset=utf-8"
    // ends up as "text/html".
    value = value.substr(0, value.find(';'));
    std::string media = ascii_lower(trim_ascii(value));
    if (auto language = from_media_type(media))
      return *language;
    // A later content-type header is not consulted, even when the first names an unknown type.
    break;
  }
  return from_text(shown);
}

std::string_view response_language_name(ResponseLanguage language) {
  // Indexed by the enum's value, so the order must follow ResponseLanguage.
  static constexpr std::array<std::string_view, 9> names{
      "json", "html", "xml", "css", "javascript", "markdown", "yaml", "csv", "plain"};
  return names[static_cast<std::size_t>(language)];
}

} // namespace selvor
