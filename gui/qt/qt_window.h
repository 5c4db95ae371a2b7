#pragma once

#include "gui/platform/platform.h"

#include <memory>

namespace gui {

// A frameless (or decorated) Qt window drawn through a QBackingStore.
std::unique_ptr<PlatformWindow> create_qt_window(const WindowOptions &options,
                                                 const AssetSource *assets);

} // namespace gui
