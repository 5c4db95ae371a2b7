#pragma once

#include "scrivel/func/native_fn.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// One step of the JavaScript runtime's registration: a function by its signature
// ("toFixed(float, any)"), or a registrar that adds a family of its own.
struct RuntimeMapStep {
  int step;
  std::string_view entry;
  bool registrar = false;
};

// The runtime's registrations in their order.
std::span<const RuntimeMapStep> js_runtime_map();

// Steps only a Postman script's engine has: the legacy sandbox's number, text and array
// helpers.
bool postman_only_step(int step);

// "name(kind, ...)" with the kinds any, int, float, string, bool, array, map, fn and null;
// another host type by its id in hexadecimal.
std::string registration_signature(const scrivel::NativeFnDesc &d);

using FunctionTable = std::span<const scrivel::NativeFnDesc>;

struct RuntimeFamily {
  std::string_view registrar;
  std::vector<FunctionTable> tables;
};

// Every function of the tables once, in order: `before`, then the runtime in the map's order
// (a family at its registrar's step), then the runtime's functions the map does not name,
// then `after`. A row the map names is placed by its step wherever its table is; without
// `postman`, the Postman-only rows are left out.
std::vector<scrivel::NativeFnDesc> registrations_in_map_order(
    std::span<const FunctionTable> before, std::span<const RuntimeFamily> families,
    std::span<const FunctionTable> extras, std::span<const FunctionTable> after, bool postman);

} // namespace selvor::script
