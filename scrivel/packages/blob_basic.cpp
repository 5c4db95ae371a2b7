#include "scrivel/module/script_module.h"
#include "scrivel/packages/blob_fns.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"

namespace scrivel {

// Inside blob_fns: its bodies are found before another package's of the same name.
namespace blob_fns {
namespace {

using namespace type_ids;
using pkg::f64;
using pkg::G;
using pkg::i64;
using pkg::ir;
using pkg::M;
using pkg::P;
using pkg::str;
using pkg::xr;

constexpr NativeFnDesc blob_basic_natives[] = {
    {"blob", make_empty, P, 0, {}, blob},
    {"blob", make, P, 1, {i64}, blob},
    {"blob", make, P, 2, {i64, i64}, blob},
    {"to_array", to_array, M | P, 1, {blob}, array},
    {"as_string", as_string, P, 1, {blob}, str},
    {"len", len, M | P, 1, {blob}, i64},
    {"get$len", len, M | P | G, 1, {blob}, i64},
    {"is_empty", is_empty, M | P, 1, {blob}, boolean},
    {"get$is_empty", is_empty, M | P | G, 1, {blob}, boolean},
    {"contains", contains, M | P, 2, {blob, i64}, boolean},
    {"get", get, M | P, 2, {blob, i64}, i64},
    {"set", set, M, 3, {blob, i64, i64}, unit},
    {"push", push, M, 2, {blob, i64}, unit},
    {"append", push, M, 2, {blob, i64}, unit},
    {"append", append_blob, M, 2, {blob, blob}, unit},
    {"append", append_text, M, 2, {blob, str}, unit},
    {"append", append_char, M, 2, {blob, character}, unit},
    {"insert", insert, M, 3, {blob, i64, i64}, unit},
    {"pad", pad, M, 3, {blob, i64, i64}, unit},
    {"pop", pop, M, 1, {blob}, i64},
    {"shift", shift, M, 1, {blob}, i64},
    {"remove", remove, M, 2, {blob, i64}, i64},
    {"clear", clear, M, 1, {blob}, unit},
    {"truncate", truncate, M, 2, {blob, i64}, unit},
    {"chop", chop, M, 2, {blob, i64}, unit},
    {"reverse", reverse, M, 1, {blob}, unit},
    {"splice", splice, M, 3, {blob, xr, blob}, unit},
    {"splice", splice, M, 3, {blob, ir, blob}, unit},
    {"splice", splice, M, 4, {blob, i64, i64, blob}, unit},
    {"extract", extract, M, 2, {blob, xr}, blob},
    {"extract", extract, M, 2, {blob, ir}, blob},
    {"extract", extract, M, 3, {blob, i64, i64}, blob},
    {"extract", extract, M, 2, {blob, i64}, blob},
    {"split", split, M, 2, {blob, i64}, blob},
    {"drain", drain, M, 2, {blob, xr}, blob},
    {"drain", drain, M, 2, {blob, ir}, blob},
    {"drain", drain, M, 3, {blob, i64, i64}, blob},
    {"retain", retain, M, 2, {blob, xr}, blob},
    {"retain", retain, M, 2, {blob, ir}, blob},
    {"retain", retain, M, 3, {blob, i64, i64}, blob},
    {"parse_le_int", parse_le_int, M | P, 2, {blob, xr}, i64},
    {"parse_le_int", parse_le_int, M | P, 2, {blob, ir}, i64},
    {"parse_le_int", parse_le_int, M | P, 3, {blob, i64, i64}, i64},
    {"parse_be_int", parse_be_int, M | P, 2, {blob, xr}, i64},
    {"parse_be_int", parse_be_int, M | P, 2, {blob, ir}, i64},
    {"parse_be_int", parse_be_int, M | P, 3, {blob, i64, i64}, i64},
    {"write_le", write_le_int, M, 3, {blob, xr, i64}, unit},
    {"write_le", write_le_int, M, 3, {blob, ir, i64}, unit},
    {"write_le", write_le_int, M, 4, {blob, i64, i64, i64}, unit},
    {"write_be", write_be_int, M, 3, {blob, xr, i64}, unit},
    {"write_be", write_be_int, M, 3, {blob, ir, i64}, unit},
    {"write_be", write_be_int, M, 4, {blob, i64, i64, i64}, unit},
    {"write_utf8", write_utf8, M, 3, {blob, xr, str}, unit},
    {"write_utf8", write_utf8, M, 3, {blob, ir, str}, unit},
    {"write_utf8", write_utf8, M, 4, {blob, i64, i64, str}, unit},
    {"write_ascii", write_ascii, M, 3, {blob, xr, str}, unit},
    {"write_ascii", write_ascii, M, 3, {blob, ir, str}, unit},
    {"write_ascii", write_ascii, M, 4, {blob, i64, i64, str}, unit},
    {"parse_le_float", parse_le_float, M | P, 2, {blob, xr}, f64},
    {"parse_le_float", parse_le_float, M | P, 2, {blob, ir}, f64},
    {"parse_le_float", parse_le_float, M | P, 3, {blob, i64, i64}, f64},
    {"parse_be_float", parse_be_float, M | P, 2, {blob, xr}, f64},
    {"parse_be_float", parse_be_float, M | P, 2, {blob, ir}, f64},
    {"parse_be_float", parse_be_float, M | P, 3, {blob, i64, i64}, f64},
    {"write_le", write_le_float, M, 3, {blob, xr, f64}, unit},
    {"write_le", write_le_float, M, 3, {blob, ir, f64}, unit},
    {"write_le", write_le_float, M, 4, {blob, i64, i64, f64}, unit},
    {"write_be", write_be_float, M, 3, {blob, xr, f64}, unit},
    {"write_be", write_be_float, M, 3, {blob, ir, f64}, unit},
    {"write_be", write_be_float, M, 4, {blob, i64, i64, f64}, unit},
};

} // namespace
} // namespace blob_fns

void register_blob_basic(ScriptModule &m) {
  m.register_natives(blob_fns::blob_basic_natives);
  m.set_type_iterator(type_ids::blob, iterate_blob);
}

} // namespace scrivel
