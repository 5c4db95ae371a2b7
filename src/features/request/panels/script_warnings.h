#pragma once

#include "domain/records/request.h"

#include <string>
#include <vector>

namespace selvor::panels {

// The script syntax of a request's scripts of one kind: that of its first script holding
// text, else the default.
ScriptSyntax script_kind_syntax(const RequestState &request, ScriptKind kind,
                                ScriptSyntax default_syntax);

// What the editor of one kind warns of: "{n} line(s) won't run as written in Scrivel:" and
// one "• Line {line}: {message}" (or "• {message}") per finding; empty for Scrivel scripts and
// for a kind without a script. The last result per kind is kept, so an unchanged script is
// not translated again on each frame.
std::vector<std::string> script_warning_lines(const RequestState &request, ScriptKind kind,
                                              ScriptSyntax default_syntax);

} // namespace selvor::panels
