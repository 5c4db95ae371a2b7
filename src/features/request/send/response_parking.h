#pragma once

#include <string>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Large responses of tabs that are not shown are kept compressed (in memory, or in a private
// scratch file when big) and put back when their tab is shown again. The root view calls this
// on each render; every job checks on return that its tab still is as it left it.
void upkeep_parked_responses(SelvorApp &app, gui::App &cx);

// Bodies and display texts together of at least this many bytes are parked.
inline constexpr std::size_t min_parked_bytes = 32768;
// Parked bodies of at least this many bytes go to the scratch folder at once.
inline constexpr std::size_t spill_now_bytes = 1u << 20;

void park_response(SelvorApp &app, const std::string &tab_id, bool spill_now, gui::App &cx);
void restore_parked_response(SelvorApp &app, const std::string &tab_id, gui::App &cx);

} // namespace selvor::send
