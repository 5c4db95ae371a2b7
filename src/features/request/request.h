#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/request/panels/code_languages.h"
#include "features/request/panels/generated_code.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/shared_scripts.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/send/capture_vars.h"
#include "features/request/send/execute_request.h"
#include "features/request/send/local_files_ask.h"
#include "features/request/send/named_runs.h"
#include "features/request/send/project_requests.h"
#include "features/request/send/run_summary.h"
#include "features/request/send/scope_scripts.h"
#include "features/request/send/send_road.h"
#include "features/request/send/send_scope.h"
#include "features/request/send/transfer_threads.h"
