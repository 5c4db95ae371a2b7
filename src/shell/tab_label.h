#pragma once

#include "domain/records/library_collection.h"
#include "shell/request_tab.h"

#include <string>
#include <string_view>
#include <vector>

namespace selvor::layout {

// A request named by its URL: the path unless it is only "/", else the host; the text itself
// when it does not parse; "Untitled" when empty.
std::string request_label_from_url(std::string_view url);

// The title-bar label of a request tab: the saved request's own name unless the tabs are
// labelled by endpoint, else the URL's label.
std::string request_tab_label(const shell::RequestTab &tab,
                              const std::vector<LibraryCollection> &library,
                              bool label_by_endpoint);

} // namespace selvor::layout
