#pragma once

#include "domain/json/error.h"
#include "domain/records/auth.h"

#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

// Every key optional. An absent `oauth2` is the whole default; inside a present one, an absent
// `redirect_uri` is empty.
JsonResult<void> read_into(JsonReader &reader, AuthState &out);
JsonResult<void> read_into(JsonReader &reader, OAuth2State &out);
JsonResult<void> read_into(JsonReader &reader, OAuth2Param &out);
JsonResult<void> read_into(JsonReader &reader, OAuth2Token &out);

JsonResult<AuthState> read_auth_state(JsonReader &reader);

// Keys in declared order; the optional fields are left out when empty or false, which reads
// back as the same value.
void write_value(JsonWriter &writer, const AuthState &auth);
void write_value(JsonWriter &writer, const OAuth2State &state);
void write_value(JsonWriter &writer, const OAuth2Param &param);
void write_value(JsonWriter &writer, const OAuth2Token &token);

} // namespace selvor
