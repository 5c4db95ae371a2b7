#pragma once

#include "domain/json/error.h"
#include "domain/records/cookie.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, Cookie &out);
JsonResult<void> read_into(JsonReader &reader, CookieJarFile &out);

// The whole `cookies.json` text, strictly.
JsonResult<CookieJarFile> read_cookie_jar_file(std::string_view text);
// The jar as the cookie store loads it: the cookies not expired at `now_ms`, in order, or the
// reading error (the store then starts an empty jar).
JsonResult<std::vector<Cookie>> load_cookie_jar(std::string_view text, std::uint64_t now_ms);

void write_value(JsonWriter &writer, const Cookie &cookie);
void write_value(JsonWriter &writer, const CookieJarFile &jar);
// Pretty, with a final line feed.
std::string write_cookie_jar_file(const CookieJarFile &jar);

} // namespace selvor
