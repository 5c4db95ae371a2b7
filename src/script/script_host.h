#pragma once

// The script host as the rest of the program sees it; nothing outside src/script includes
// another of its headers.

// Running: the scripts and assertion rows of a send (`run_pre_request_chain`,
// `run_post_response_chain`), what a run shares
// (`RunSetup`, the sender, the cookie jar, the vault, the packages), its variables and the
// requests a script may name.
#include "script/run/assertions.h"
#include "script/run/native_syntax.h"
#include "script/run/request_sender.h"
#include "script/run/run_setup.h"
#include "script/run/run_variables.h"
#include "script/run/script_cache.h"
#include "script/run/script_chain.h"
#include "script/run/script_cookie_jar.h"
#include "script/run/script_packages.h"
#include "script/run/targets.h"

// The editor's help on the script functions.
#include "script/help/script_help.h"

// Translation: what a Postman or Bruno script becomes and what its translation reports.
#include "script/translate/import_measure.h"
#include "script/translate/lowering/lowered_script.h"
#include "script/translate/lowering/prepare_script.h"
#include "script/translate/postman/rewrite_script.h"
#include "script/translate/postman/script_tree.h"
