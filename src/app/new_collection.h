#pragma once

#include <functional>
#include <set>
#include <string>

namespace selvor {

struct SelvorApp;

// Adds an empty "New Collection", gives it its own folder and saves.
void new_collection(SelvorApp &app);

// A new hyphenated UUID that `ids` did not hold yet, added to it. `draw` makes the candidates.
std::string fresh_uuid_in_set(std::set<std::string> &ids);
std::string fresh_uuid_in_set(std::set<std::string> &ids, const std::function<std::string()> &draw);

} // namespace selvor
