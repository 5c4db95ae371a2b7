#pragma once

// The views of this feature that the rest of the program places.
#include "features/git/diff/project_diff_page.h"
#include "features/git/graph/git_graph_page.h"
#include "features/git/panel/git_list_chips.h"
#include "features/git/panel/git_modals_view.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/picker/git_picker_view.h"
