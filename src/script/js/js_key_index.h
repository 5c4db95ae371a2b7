#pragma once

#include "scrivel/types/dynamic.h"

#include <cstddef>

namespace selvor::script {

// Where a Map holds a key or a Set a member (the collection read through its cells), in
// constant time for a long one: an index of key hashes kept beside the array by the functions
// below and dropped as the array goes. Only the Map and Set functions change which keys a
// collection holds; each hit is checked, and the index is rebuilt when the array's length or
// storage moved without it. The collection's size when the key is not there.
std::size_t js_keyed_find(const scrivel::Dynamic &collection, const scrivel::Dynamic &key);
// After push_back of a key that js_keyed_find did not find.
void js_keyed_pushed(const scrivel::Dynamic &collection);
// Before the item at `at` is erased.
void js_keyed_erasing(const scrivel::Dynamic &collection, std::size_t at);

} // namespace selvor::script
