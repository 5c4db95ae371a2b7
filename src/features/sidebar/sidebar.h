#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/sidebar/collection_folder_prep.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/request_labels.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "features/sidebar/tree_edits.h"
