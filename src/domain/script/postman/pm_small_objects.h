#pragma once

#include "domain/script/postman/pm_object.h"

namespace selvor::domain::script::postman {

// pm.vault: get, set and unset give settled promises over the run's vault.
PmHandle new_pm_vault();
// pm.visualizer: set checks its arguments and keeps nothing; clear has nothing to clear.
PmHandle new_pm_visualizer();

} // namespace selvor::domain::script::postman
