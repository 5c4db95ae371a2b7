#pragma once

#include "domain/records/request_secrets.h"

namespace selvor::persistence {

// What one storage pass splits off for the machine-local overlay files.
struct OverlayAccumulators {
  FieldTextMap request_secrets;
  FieldTextMap request_paths;
  FieldTextMap variable_secrets;
};

} // namespace selvor::persistence
