#pragma once

#include "domain/import/script_measure.h"

namespace selvor::importing {

// The measurer, answering a script met before in this import from what it said then:
// collections repeat their scripts, and translating each one is most of an import's work.
// Empty when the measurer is.
ScriptMeasurer remembering_measurer(ScriptMeasurer measurer);

} // namespace selvor::importing
