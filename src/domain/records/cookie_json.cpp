#include "domain/records/cookie_json.h"

#include "domain/json/fields.h"

#include <algorithm>

namespace selvor {

namespace {

constexpr JsonField cookie_fields[] = {
    {"name", true}, {"value", true}, {"domain", true}, {"path", true}, {"host_only"},
    {"secure"},     {"http_only"},   {"same_site"},    {"expires_at"}, {"created_at"}};
constexpr JsonStruct cookie_struct{"Cookie", cookie_fields};

constexpr JsonField jar_fields[] = {{"cookies"}};
constexpr JsonStruct jar_struct{"CookieJarFile", jar_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, Cookie &c) {
  return read_record(r, cookie_struct, c.name, c.value, c.domain, c.path, c.host_only, c.secure,
                     c.http_only, c.same_site, c.expires_at, c.created_at);
}

JsonResult<void> read_into(JsonReader &r, CookieJarFile &jar) {
  return read_record(r, jar_struct, jar.cookies);
}

JsonResult<CookieJarFile> read_cookie_jar_file(std::string_view text) {
  return read_whole<CookieJarFile>(text, [](JsonReader &r) { return read_as<CookieJarFile>(r); });
}

JsonResult<std::vector<Cookie>> load_cookie_jar(std::string_view text, std::uint64_t now_ms) {
  auto jar = read_cookie_jar_file(text);
  if (!jar)
    return std::unexpected(std::move(jar.error()));
  std::erase_if(jar->cookies,
                [&](const Cookie &c) { return c.expires_at && *c.expires_at <= now_ms; });
  return std::move(jar->cookies);
}

void write_value(JsonWriter &w, const Cookie &c) {
  write_record(w, cookie_struct, c.name, c.value, c.domain, c.path, c.host_only, c.secure,
               c.http_only, c.same_site, c.expires_at, c.created_at);
}

void write_value(JsonWriter &w, const CookieJarFile &jar) {
  write_record(w, jar_struct, jar.cookies);
}

std::string write_cookie_jar_file(const CookieJarFile &jar) {
  JsonWriter w(JsonLayout::pretty);
  write_value(w, jar);
  return w.take() + "\n";
}

} // namespace selvor
