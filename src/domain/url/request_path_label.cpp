#include "domain/url/request_path_label.h"

#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "domain/url/url.h"

namespace selvor {

std::string request_path_label(const RequestState &request) {
  std::string sent = request_send_url(request);
  if (trim_unicode(sent).empty())
    return "Untitled";
  const auto parsed = url::parse_url(sent);
  if (!parsed)
    return sent;
  std::string path = parsed->pathname();
  return path.empty() ? std::string("/") : path;
}

} // namespace selvor
