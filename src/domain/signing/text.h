#pragma once

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

// The signing schemes' text helpers are the shared ASCII ones.
namespace selvor::signing {

using selvor::ascii_lower;
using selvor::ascii_upper;
using selvor::trim_ascii;

} // namespace selvor::signing
