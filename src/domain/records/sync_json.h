#pragma once

#include "domain/json/error.h"
#include "domain/records/sync.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, SyncScope &out);
// A missing scope is the default one.
JsonResult<void> read_into(JsonReader &reader, SyncRemote &out);
// Reads the parameters and checks nothing further; the unlock bounds the costs it derives with.
JsonResult<void> read_into(JsonReader &reader, PasswordWrap &out);

void write_value(JsonWriter &writer, const SyncScope &scope);
void write_value(JsonWriter &writer, const SyncRemote &remote);
// The object form, or the bare commit id when the base has no scope.
void write_value(JsonWriter &writer, const SyncBase &base);
void write_value(JsonWriter &writer, const PasswordWrap &wrap);

} // namespace selvor
