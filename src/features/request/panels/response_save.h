#pragma once

#include "domain/records/header_pair.h"

#include <string>
#include <vector>

#include "gui/core/app.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// The name Save As offers: the file name of Content-Disposition, cleaned of folders and of the
// characters file systems refuse, else "response." with an extension for the media type.
std::string suggested_response_file_name(const std::vector<HeaderPair> &headers);

// The response menu's Save As: closes the menu, asks for a path with the suggested name and
// writes the bytes received there, replacing the file in one step so that a failed write
// leaves the old file whole. False when the active tab has no response.
bool save_response_body(SelvorApp &app, gui::Context<SelvorApp> &cx);

} // namespace selvor::panels
