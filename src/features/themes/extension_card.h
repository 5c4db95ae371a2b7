#pragma once

#include "features/themes/gallery_state.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace selvor::ui {

// "1,234,567": decimal digits with a comma before every group of three from the right.
std::string grouped_count(std::uint64_t n);
// Only web addresses leave for the browser: http or https, and no spaces or control characters.
bool opens_in_browser(std::string_view url);

// One card of the Extensions page; its element ids pair a fixed name with `index`.
gui::AnyElement render_extension_card(const std::set<std::string> &installing, std::size_t index,
                                      ExtensionRow row, const ShellColors &c,
                                      const shell::ViewUpdate &update);

} // namespace selvor::ui
