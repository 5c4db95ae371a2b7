#include "domain/opencollection/oc_text.h"

namespace selvor::opencollection {} // namespace selvor::opencollection
