#pragma once

#include "domain/records/body.h"

#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

std::string_view body_mode_label(BodyMode mode);
std::string_view raw_format_label(RawFormat format);

// Another mode: closes the format menu and the body search, drops the focus, "Body mode: {}".
// The request keeps every body it holds.
void set_body_mode(SelvorApp &app, BodyMode mode);
// Closes the format menu; another format sets "Body format: {}".
void set_raw_format(SelvorApp &app, RawFormat format);
// A press on the Raw option: opens the format menu when Raw was not the mode, else flips it.
void press_raw_option(SelvorApp &app);

// The hover handler every option menu shares: entering a row takes the hover, leaving gives
// it back only while the row still holds it (the next row's enter may come first).
void hover_option(SelvorApp &app, std::size_t row, bool entered);

// A row of the code panel's language list: that language (an index past the list is
// ignored), the list closed, the "Copied" mark cleared, and the focus back on the tab when the
// code editor had it.
void set_code_language(SelvorApp &app, std::size_t language);

} // namespace selvor::rows
