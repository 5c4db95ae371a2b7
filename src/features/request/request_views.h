#pragma once

// The views of this feature that the rest of the program places.
#include "features/request/panels/body_row.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/request_page.h"
#include "features/request/panels/response_menu.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "features/request/rows/template_field.h"
