#pragma once

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::storage {

// "Reveal in File Manager": shows the collection's linked folder; the launch runs off the main
// thread and its outcome comes back in the status.
void reveal_collection_folder(SelvorApp &app, const std::string &collection_id);

} // namespace selvor::storage
