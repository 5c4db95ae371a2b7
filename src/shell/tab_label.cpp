/*
 * Picks the text a request tab shows. The URL's label is worked out first, because it is the
 * fallback for an unsaved request, for an id no collection holds and for a saved request without a
 * name of its own.
 */
#include "shell/tab_label.h"

#include "domain/opencollection/item_names.h"
#include "domain/records/library_tree.h"
#include "domain/text/blank.h"
#include "domain/url/url.h"

namespace selvor::layout {

std::string request_label_from_url(std::string_view url) {
  const std::string_view text = trim_unicode(url);
  if (text.empty())
    return "Untitled";
  auto parsed = url::parse_url(text);
  if (!parsed)
    return std::string(text);
  std::string path = parsed->pathname();
  if (!path.empty() && path != "/")
    return path;
  std::string host = parsed->host_text();
  // A parsed URL may have neither path nor host; the trimmed text then keeps the label from being
  // blank.
  return host.empty() ? std::string(text) : host;
}

std::string request_tab_label(const shell::RequestTab &tab,
                              const std::vector<LibraryCollection> &library,
                              bool label_by_endpoint) {
  std::string by_url = request_label_from_url(tab.request.url);
  if (!tab.saved_request_id || label_by_endpoint)
    return by_url;
  for (const auto &c : library)
    if (const RequestItem *item = find_request_in_tree(c.items, *tab.saved_request_id)) {
      // The first collection holding the id decides, even when its request has no explicit name.
      if (auto name = opencollection::explicit_request_name(*item))
        return *name;
      return by_url;
    }
  return by_url;
}

} // namespace selvor::layout
