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
// Reads the parameters and checks nothing further; check_password_wrap() bounds them.
JsonResult<void> read_into(JsonReader &reader, PasswordWrap &out);

JsonResult<SyncScope> read_sync_scope(JsonReader &reader);
JsonResult<PasswordWrap> read_password_wrap(JsonReader &reader);
std::size_t sync_scope_field_id(std::string_view key);

// The wrap comes from a synced file: before deriving a key, the algorithm must be the one the
// system writes and the costs within bounds a desktop can afford, so a tampered file can
// neither downgrade the derivation nor make it exhaust memory or time.
JsonResult<void> check_password_wrap(const PasswordWrap &wrap);

void write_value(JsonWriter &writer, const SyncScope &scope);
void write_value(JsonWriter &writer, const SyncRemote &remote);
// The object form, or the bare commit id when the base has no scope.
void write_value(JsonWriter &writer, const SyncBase &base);
void write_value(JsonWriter &writer, const PasswordWrap &wrap);

} // namespace selvor
