/*
 * Reads and writes the records of git sync: the scope, the remote with its scope, the last synced
 * base and the wrapped key's parameters. Key tables are matched to members by position, and a
 * nested scope goes through the SyncScope overloads. A base is the exception, with two stored
 * forms.
 */
#include "domain/records/sync_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

// All five members are bools, so a changed order in one place would compile and silently switch
// the wrong kind of data on or off.
constexpr JsonField scope_fields[] = {
    {"history"}, {"favorites"}, {"collections"}, {"environments"}, {"settings"}};
constexpr JsonStruct scope_struct{"SyncScope", scope_fields};

constexpr JsonField remote_fields[] = {{"url", true}, {"scope"}};
constexpr JsonStruct remote_struct{"SyncRemote", remote_fields};

constexpr JsonField base_fields[] = {{"sha", true}, {"scope", true}};
constexpr JsonStruct base_struct{"SyncBase", base_fields};

constexpr JsonField wrap_fields[] = {{"kdf", true},    {"m_cost", true}, {"t_cost", true},
                                     {"p_cost", true}, {"salt", true},   {"wrapped_key", true}};
constexpr JsonStruct wrap_struct{"PasswordWrap", wrap_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, SyncScope &s) {
  return read_record(r, scope_struct, s.history, s.favorites, s.collections, s.environments,
                     s.settings);
}

JsonResult<void> read_into(JsonReader &r, SyncRemote &remote) {
  return read_record(r, remote_struct, remote.url, remote.scope);
}

JsonResult<void> read_into(JsonReader &r, PasswordWrap &p) {
  return read_record(r, wrap_struct, p.kdf, p.m_cost, p.t_cost, p.p_cost, p.salt, p.wrapped_key);
}

void write_value(JsonWriter &w, const SyncScope &s) {
  write_record(w, scope_struct, s.history, s.favorites, s.collections, s.environments, s.settings);
}

void write_value(JsonWriter &w, const SyncRemote &remote) {
  write_record(w, remote_struct, remote.url, remote.scope);
}

void write_value(JsonWriter &w, const SyncBase &base) {
  // With a scope the result is {"sha":"ab12","scope":{...}}; without one it is just "ab12".
  // Writing a default scope instead would turn an older base into one with a narrower meaning.
  if (base.scope)
    write_record(w, base_struct, base.sha, *base.scope);
  else
    w.string(base.sha);
}

void write_value(JsonWriter &w, const PasswordWrap &p) {
  write_record(w, wrap_struct, p.kdf, p.m_cost, p.t_cost, p.p_cost, p.salt, p.wrapped_key);
}

} // namespace selvor
