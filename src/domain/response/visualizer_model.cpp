#include "domain/response/visualizer_model.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace selvor {

namespace {

std::string content_type(const std::vector<HeaderPair> &headers) {
  for (const HeaderPair &h : headers)
    if (iequals_ascii(h.name, "content-type"))
      return ascii_lower(h.value);
  return {};
}

// Skips an element whose content is not text (script, style) up to its closing tag.
std::size_t skip_raw_element(std::string_view html, std::size_t at, std::string_view name) {
  std::string lower = ascii_lower(html.substr(at));
  std::size_t end = lower.find("</" + std::string(name));
  if (end == std::string::npos)
    return html.size();
  std::size_t close = html.find('>', at + end);
  return close == std::string_view::npos ? html.size() : close + 1;
}

} // namespace

std::string html_to_plain_text(std::string_view html) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> entities{
      {{"&amp;", "&"},
       {"&lt;", "<"},
       {"&gt;", ">"},
       {"&quot;", "\""},
       {"&#39;", "'"},
       {"&nbsp;", " "}}};
  std::string out;
  std::size_t i = 0;
  while (i < html.size()) {
    const char ch = html[i];
    if (ch == '<') {
      std::size_t close = html.find('>', i);
      if (close == std::string_view::npos)
        break;
      std::string tag = ascii_lower(html.substr(i + 1, std::min<std::size_t>(close - i - 1, 6)));
      i = close + 1;
      if (tag.starts_with("script") || tag.starts_with("style"))
        i = skip_raw_element(html, i, tag.starts_with("script") ? "script" : "style");
      continue;
    }
    if (ch == '&') {
      bool matched = false;
      for (auto [name, value] : entities)
        if (html.substr(i).starts_with(name)) {
          out += value;
          i += name.size();
          matched = true;
          break;
        }
      if (matched)
        continue;
    }
    out += ch;
    ++i;
  }
  // Runs of blank lines become one.
  std::string tidy;
  int newlines = 0;
  for (char c : out) {
    if (c == '\n') {
      if (++newlines > 2)
        continue;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      newlines = 0;
    }
    tidy += c;
  }
  return std::string(trim_unicode(tidy));
}

VisualizerModel build_visualizer_model(const std::vector<HeaderPair> &headers,
                                       std::string_view body) {
  VisualizerModel m;
  const std::string type = content_type(headers);
  if (type.starts_with("image/")) {
    m.kind = body.empty() ? VisualizerModel::Kind::not_available : VisualizerModel::Kind::image;
    return m;
  }
  if (type.find("text/html") != std::string::npos) {
    m.kind = VisualizerModel::Kind::html_text;
    m.text = html_to_plain_text(body);
    return m;
  }
  const std::string_view trimmed = trim_unicode(body);
  if (trimmed.empty()) {
    m.kind = VisualizerModel::Kind::no_body;
    return m;
  }
  if (trimmed.front() == '<') {
    m.kind = VisualizerModel::Kind::html_text;
    m.text = html_to_plain_text(body);
    return m;
  }
  m.kind = VisualizerModel::Kind::not_available;
  if (trimmed.front() != '[')
    return m;
  nlohmann::json value = nlohmann::json::parse(trimmed, nullptr, false);
  if (value.is_discarded() || !value.is_array())
    return m;
  m.kind = VisualizerModel::Kind::json_table;
  m.row_count = value.size();
  const std::size_t built = std::min(m.row_count, max_visualizer_rows);
  m.rows.reserve(built);
  for (std::size_t k = 0; k < built; ++k)
    m.rows.push_back(std::to_string(k + 1) + "  " +
                     value[k].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return m;
}

} // namespace selvor
