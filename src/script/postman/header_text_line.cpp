/*
 * Splits one header line at its first colon into name and trimmed value, dropping a final "\r"
 * first, so "Host: a:80\r" gives "Host" and "a:80".
 */
#include "script/postman/header_text_line.h"

#include "domain/text/blank.h"

namespace selvor::postman {

std::optional<std::pair<std::string, std::string>> header_text_line(std::string_view line) {
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return std::nullopt;
  const std::string_view name = line.substr(0, colon);
  if (contains_unicode_white_space(name))
    return std::nullopt;
  return std::make_pair(std::string(name), std::string(trim_unicode(line.substr(colon + 1))));
}

} // namespace selvor::postman
