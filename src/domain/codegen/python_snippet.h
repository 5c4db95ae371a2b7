#pragma once

#include "domain/records/request.h"

#include <string>

namespace selvor {

// A program that sends `request` with Python's requests library.
std::string request_to_python(const RequestState &request);

} // namespace selvor
