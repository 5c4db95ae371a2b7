#pragma once

#include <string>

namespace selvor {

struct SelvorApp;

// Adds an empty "New Collection", gives it its own folder (watched from then on) and saves;
// its id.
std::string new_collection(SelvorApp &app);

} // namespace selvor
