/*
 * Declares the native functions of the blob package, which share one signature: a call context and
 * the argument list go in, a NativeResult comes out. A macro stamps out the declarations and is
 * undefined again at the end, so it does not leak into files that include this one.
 */
#pragma once

// Bodies of the blob package, shared by its registration table.

#include "scrivel/func/native_fn.h"

namespace scrivel::blob_fns {

// A signature change here must be matched by each definition, such as parse_le_int(const
// CallContext &, CallArgs a).
#define SCRIVEL_BLOB_FN(name) NativeResult name(const CallContext &ctx, CallArgs a)
SCRIVEL_BLOB_FN(make_empty);
SCRIVEL_BLOB_FN(make);
SCRIVEL_BLOB_FN(to_array);
SCRIVEL_BLOB_FN(as_string);
SCRIVEL_BLOB_FN(len);
SCRIVEL_BLOB_FN(is_empty);
SCRIVEL_BLOB_FN(contains);
SCRIVEL_BLOB_FN(get);
SCRIVEL_BLOB_FN(set);
SCRIVEL_BLOB_FN(push);
SCRIVEL_BLOB_FN(append_blob);
SCRIVEL_BLOB_FN(append_text);
SCRIVEL_BLOB_FN(append_char);
SCRIVEL_BLOB_FN(insert);
SCRIVEL_BLOB_FN(pad);
SCRIVEL_BLOB_FN(pop);
SCRIVEL_BLOB_FN(shift);
SCRIVEL_BLOB_FN(remove);
SCRIVEL_BLOB_FN(clear);
SCRIVEL_BLOB_FN(truncate);
SCRIVEL_BLOB_FN(chop);
SCRIVEL_BLOB_FN(reverse);
SCRIVEL_BLOB_FN(splice);
SCRIVEL_BLOB_FN(extract);
SCRIVEL_BLOB_FN(split);
SCRIVEL_BLOB_FN(drain);
SCRIVEL_BLOB_FN(retain);
SCRIVEL_BLOB_FN(parse_le_int);
SCRIVEL_BLOB_FN(parse_be_int);
SCRIVEL_BLOB_FN(write_le_int);
SCRIVEL_BLOB_FN(write_be_int);
SCRIVEL_BLOB_FN(write_utf8);
SCRIVEL_BLOB_FN(write_ascii);
SCRIVEL_BLOB_FN(parse_le_float);
SCRIVEL_BLOB_FN(parse_be_float);
SCRIVEL_BLOB_FN(write_le_float);
SCRIVEL_BLOB_FN(write_be_float);
#undef SCRIVEL_BLOB_FN

} // namespace scrivel::blob_fns
