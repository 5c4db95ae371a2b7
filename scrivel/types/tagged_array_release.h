#pragma once

#include "scrivel/types/dynamic.h"

namespace scrivel {

// Called as an array with a user tag goes, before its address may be reused: a host that keeps
// something beside such arrays (a Map's index) drops it there. One hook for the process.
using TaggedArrayRelease = void (*)(const Array *) noexcept;
void set_tagged_array_release(TaggedArrayRelease hook) noexcept;

} // namespace scrivel
