#pragma once

#include "script/postman/pm_object.h"

#include <optional>

namespace selvor::script::postman {

// The global `Buffer` of Postman scripts: the class object with its static methods. Buffers
// themselves are the values `buffer_from` makes.
Dynamic buffer_class_value();
// The globals `Blob` and `File`: `new` makes an object that knows its size, type and name.
Dynamic blob_class_value(bool file);
// `value instanceof cls` when cls is Blob or File; none for another class.
std::optional<bool> blob_instance_of(const Dynamic &value, const Dynamic &cls);

} // namespace selvor::script::postman
