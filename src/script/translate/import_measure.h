#pragma once

#include "domain/import/script_measure.h"

namespace selvor::import_script {

// Translates one imported Postman or Bruno script into Scrivel and counts what needs the
// user's attention: the translator's notes and the lines marked "TODO (script)".
importing::ScriptMeasure measure_imported_script(ScriptSyntax syntax, std::string_view text);

// The measurer the importers take in their options.
importing::ScriptMeasurer import_script_measurer();

} // namespace selvor::import_script
