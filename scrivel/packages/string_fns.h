/*
 * Declares the functions behind the script string operations with one common signature, so that
 * rows of a registration table can point at them. A body reads its operands from the slots by
 * position, so the argument types of a row must fit what its body expects. Names differ where one
 * script name needs several bodies, as with the joining functions behind "+".
 */
#pragma once

// Bodies of the string package, shared by its registration table.

#include "scrivel/func/native_fn.h"

namespace scrivel::string_fns {

// Keeps the declarations alike: a change of the native signature is made here once, and the
// definitions have to follow it. The macro is undefined after the last declaration, so it does not
// reach files that include this header.
#define SCRIVEL_STRING_FN(name) NativeResult name(const CallContext &ctx, CallArgs a)
// Joining and editing.
SCRIVEL_STRING_FN(add_any);
SCRIVEL_STRING_FN(append_any);
SCRIVEL_STRING_FN(any_add);
SCRIVEL_STRING_FN(add_text);
SCRIVEL_STRING_FN(add_char);
SCRIVEL_STRING_FN(char_add);
SCRIVEL_STRING_FN(first_itself);
SCRIVEL_STRING_FN(second_itself);
SCRIVEL_STRING_FN(append_text);
SCRIVEL_STRING_FN(append_char);
SCRIVEL_STRING_FN(no_change);
SCRIVEL_STRING_FN(len);
SCRIVEL_STRING_FN(is_empty);
SCRIVEL_STRING_FN(bytes);
SCRIVEL_STRING_FN(remove_text);
SCRIVEL_STRING_FN(remove_char);
SCRIVEL_STRING_FN(clear);
SCRIVEL_STRING_FN(truncate);
SCRIVEL_STRING_FN(trim);
SCRIVEL_STRING_FN(pop_char);
SCRIVEL_STRING_FN(pop_chars);
SCRIVEL_STRING_FN(to_upper);
SCRIVEL_STRING_FN(make_upper);
SCRIVEL_STRING_FN(to_lower);
SCRIVEL_STRING_FN(make_lower);
SCRIVEL_STRING_FN(char_to_upper_fn);
SCRIVEL_STRING_FN(char_make_upper);
SCRIVEL_STRING_FN(char_to_lower_fn);
SCRIVEL_STRING_FN(char_make_lower);
SCRIVEL_STRING_FN(contains);
SCRIVEL_STRING_FN(starts_with);
SCRIVEL_STRING_FN(ends_with);
SCRIVEL_STRING_FN(replace);
SCRIVEL_STRING_FN(pad);
SCRIVEL_STRING_FN(max_text);
SCRIVEL_STRING_FN(min_text);
SCRIVEL_STRING_FN(max_char);
SCRIVEL_STRING_FN(min_char);
SCRIVEL_STRING_FN(add_blob);
SCRIVEL_STRING_FN(append_blob);
SCRIVEL_STRING_FN(blob_add);
SCRIVEL_STRING_FN(to_blob);
// Positions, slicing, searching and splitting.
SCRIVEL_STRING_FN(index_of);
SCRIVEL_STRING_FN(index_of_from);
SCRIVEL_STRING_FN(get);
SCRIVEL_STRING_FN(set);
SCRIVEL_STRING_FN(sub_string);
SCRIVEL_STRING_FN(crop);
SCRIVEL_STRING_FN(split_at);
SCRIVEL_STRING_FN(to_chars);
SCRIVEL_STRING_FN(split_white);
SCRIVEL_STRING_FN(split);
SCRIVEL_STRING_FN(split_n);
SCRIVEL_STRING_FN(split_rev);
SCRIVEL_STRING_FN(split_rev_n);
#undef SCRIVEL_STRING_FN

} // namespace scrivel::string_fns
