#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/git/git_modals.h"
#include "features/git/git_repository_services.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/git_tab_labels.h"
