#pragma once

#include "domain/persistence/load_failure.h"

namespace selvor {

// What failed to load, in the order it was found.
using LoadProblems = persistence::LoadFailures;

} // namespace selvor
