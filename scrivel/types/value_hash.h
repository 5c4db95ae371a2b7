#pragma once

#include "scrivel/types/dynamic.h"
#include "scrivel/types/keyed_hasher.h"

namespace scrivel {

// Feeds a value that passes dynamic_can_hash into the hasher: its kind number, then its
// payload.
void dynamic_hash(const Dynamic &v, KeyedHasher &h);

} // namespace scrivel
