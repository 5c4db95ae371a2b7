#pragma once

#include "gui/core/entity.h"
#include "gui/element/media.h"
#include "shell/tab_metrics.h"
#include "shell/view_update.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// Reports a panel's tab row left edge to the shell's tab metrics through `measure`, which does
// not redraw (it reports every frame); redraws when the edge moved.
gui::Canvas tab_row_probe(const shell::ViewUpdate &measure, shell::PanelKind panel);
// The same, reporting to the app behind `weak`.
gui::Canvas tab_row_probe(const gui::WeakEntity<SelvorApp> &weak, shell::PanelKind panel);

} // namespace selvor::ui
