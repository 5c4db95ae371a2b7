#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Requests the program makes with no input from the user: the first tab's and the playground's.
namespace selvor {

// A saved request of the library made at `time_ms`.
RequestItem library_request_entry(std::string id, std::string name, RequestState request,
                                  std::uint64_t time_ms);

// GET of an example API with an Authorization placeholder that no key scanner takes for a key.
RequestState sample_tab_request();
// GET of `url` that accepts JSON.
RequestState sample_get_request(std::string_view url);
// The request with these scripts and checks, under a fresh id.
RequestItem sample_request_entry(std::string name, RequestState request,
                                 std::vector<RuntimeScript> scripts,
                                 std::vector<RuntimeAssertion> assertions);
// An enabled "eq" check.
RuntimeAssertion sample_assertion(std::string expression, std::string value,
                                  std::string description);

inline constexpr std::string_view playground_name = "Selvor Playground";
// The starter collection: six requests with scripts and checks against the playground service
// at `base_url`.
LibraryCollection build_playground_collection(std::string_view base_url);

} // namespace selvor
