/*
 * Decides how a response body is shown and prepares the text or rows for it. The content type is
 * asked first, then the body's first character that is not blank: '<' means HTML and '[' a JSON
 * array to list. A body that fits none of these stays not_available.
 */
#include "domain/response/visualizer_model.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <nlohmann/json.hpp>

namespace selvor {

namespace {

std::string content_type(const std::vector<HeaderPair> &headers) {
  for (const HeaderPair &h : headers)
    if (iequals_ascii(h.name, "content-type"))
      return ascii_lower(h.value);
  return {};
}

} // namespace

std::string html_to_plain_text(std::string_view html) {
  // Each '>' ends a line: block ends and tags read as line breaks. Text is shown as written,
  // entities included.
  std::string out;
  out.reserve(html.size());
  bool in_tag = false;
  for (char ch : html) {
    if (ch == '>') {
      out += '\n';
      in_tag = false;
    } else if (ch == '<') {
      // A '<' without a closing '>' hides the rest of the text.
      in_tag = true;
    } else if (!in_tag) {
      out += ch;
    }
  }
  return out;
}

VisualizerModel build_visualizer_model(const std::vector<HeaderPair> &headers,
                                       std::string_view body) {
  VisualizerModel m;
  const std::string type = content_type(headers);
  // The type is in lower case by now, so Image/PNG matches too.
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
  // Parsing without exceptions: broken JSON gives a discarded value, and the kind stays
  // not_available.
  nlohmann::json value = nlohmann::json::parse(trimmed, nullptr, false);
  if (value.is_discarded() || !value.is_array())
    return m;
  m.kind = VisualizerModel::Kind::json_table;
  // Counts the whole array, so a table cut at the limit still knows its full size.
  m.row_count = value.size();
  const std::size_t built = std::min(m.row_count, max_visualizer_rows);
  m.rows.reserve(built);
  for (std::size_t k = 0; k < built; ++k)
    m.rows.push_back(std::to_string(k + 1) + "  " +
                     value[k].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return m;
}

} // namespace selvor
