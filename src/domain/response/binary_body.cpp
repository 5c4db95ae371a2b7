/*
 * Decides whether a response body is shown as text or replaced by a one-line note, and sets the
 * display and row index to match. A note needs raw bytes that are not valid UTF-8 and a content
 * type that is not textual; otherwise the general body formatting runs.
 */
#include "domain/response/response_record.h"

#include "domain/response/response_size.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

#include <fmt/format.h>

namespace selvor {

namespace {

// Only the first such header counts, cut at the semicolon: "image/png; q=1" gives "image/png". The
// view points into the headers, which must outlive it.
std::string_view content_type(const std::vector<HeaderPair> &headers) {
  for (const auto &h : headers)
    if (iequals_ascii(h.name, "content-type")) {
      std::string_view v = h.value;
      v = v.substr(0, v.find(';'));
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
      return v;
    }
  return {};
}

// Types whose bytes are meant to be read as text, even when a few of them are not UTF-8.
bool textual(std::string_view type) {
  if (starts_with_iequals_ascii(type, "text/"))
    return true;
  for (std::string_view part :
       {"json", "xml", "javascript", "yaml", "csv", "x-www-form-urlencoded"})
    for (std::size_t i = 0; i + part.size() <= type.size(); ++i)
      if (iequals_ascii(type.substr(i, part.size()), part))
        return true;
  return false;
}

} // namespace

std::optional<std::string> binary_body_note(const ResponseRecord &r) {
  if (!r.raw || url::is_valid_utf8(*r.raw))
    return std::nullopt;
  const std::string_view type = content_type(r.headers);
  if (textual(type))
    return std::nullopt;
  const std::string size = response_size_text(r.raw->size());
  const std::string kind = type.empty() ? std::string("no content type") : std::string(type);
  if (starts_with_iequals_ascii(type, "image/"))
    return fmt::format("Binary body: {} of {}. The Visualizer tab shows the image.", size, kind);
  return fmt::format("Binary body: {} of {}, not shown as text.", size, kind);
}

void format_response_body(ResponseRecord &r) {
  if (auto note = binary_body_note(r)) {
    // Must come before the display is set, since it resets it; the body is moved out and back in,
    // and the rows index the note.
    set_response_body(r, std::move(r.body), index_body_text(*note));
    r.display = std::make_shared<const std::string>(std::move(*note));
    return;
  }
  // The cast picks the ResponseBodyView overload; without it this function would call itself.
  format_response_body(static_cast<ResponseBodyView &>(r));
}

} // namespace selvor
