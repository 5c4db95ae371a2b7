#pragma once

#include "domain/script/postman/pm_object.h"

#include <string>
#include <utility>
#include <vector>

namespace selvor::domain::script::postman {

// The legacy sandbox's object globals of a Postman run: `postman` (whose methods write
// through to pm's scopes) and the snapshots `environment`, `globals` and `data`. Each use
// writes the one-time deprecation line.
// `cheerio` (a legacy global, warned about) or what require("cheerio") gives.
Dynamic legacy_cheerio(bool legacy);
std::vector<std::pair<std::string, Dynamic>> legacy_object_globals(const Dynamic &pm_root,
                                                                   bool has_response);

} // namespace selvor::domain::script::postman
