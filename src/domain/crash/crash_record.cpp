#include "domain/crash/crash_record.h"

#include "domain/crash/crash_mask.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace selvor {
namespace fs = std::filesystem;
namespace {

void write_session(JsonWriter &w, const SessionInfo &s) {
  w.begin_object();
  w.key("session_id");
  w.string(s.session_id);
  w.key("version");
  w.string(s.version);
  w.key("binary");
  w.string(s.binary);
  w.key("release_channel");
  w.string(s.release_channel);
  w.key("commit_sha");
  w.string(s.commit_sha);
  w.end_object();
}

void write_panic(JsonWriter &w, const PanicInfo &p) {
  w.begin_object();
  w.key("message");
  w.string(p.message);
  w.key("location");
  w.string(p.location);
  w.end_object();
}

bool text_field(const JsonValue &v, const char *name, std::string &out) {
  const JsonValue *f = v.find(name);
  if (!f || !f->is_string())
    return false;
  out = f->text();
  return true;
}

std::optional<SessionInfo> session_of(const JsonValue &v) {
  SessionInfo s;
  if (!v.is_object() || !text_field(v, "session_id", s.session_id) ||
      !text_field(v, "version", s.version) || !text_field(v, "binary", s.binary) ||
      !text_field(v, "release_channel", s.release_channel) ||
      !text_field(v, "commit_sha", s.commit_sha))
    return std::nullopt;
  return s;
}

std::optional<PanicInfo> panic_of(const JsonValue &v) {
  PanicInfo p;
  if (!v.is_object() || !text_field(v, "message", p.message) ||
      !text_field(v, "location", p.location))
    return std::nullopt;
  return p;
}

std::optional<JsonValue> json_of(std::string_view text) {
  auto v = parse_json(text);
  if (!v)
    return std::nullopt;
  return std::move(*v);
}

} // namespace

std::string session_info_json(const SessionInfo &s) {
  JsonWriter w(JsonLayout::compact);
  write_session(w, s);
  return w.take();
}

std::string panic_info_json(const PanicInfo &p) {
  JsonWriter w(JsonLayout::compact);
  write_panic(w, p);
  return w.take();
}

std::string crash_record_json(const CrashRecord &r) {
  JsonWriter w(JsonLayout::compact);
  w.begin_object();
  w.key("session");
  write_session(w, r.session);
  w.key("panic");
  if (r.panic)
    write_panic(w, *r.panic);
  else
    w.null();
  w.key("minidump_error");
  if (r.minidump_error)
    w.string(*r.minidump_error);
  else
    w.null();
  w.key("os");
  w.string(r.os);
  w.key("arch");
  w.string(r.arch);
  w.end_object();
  return w.take();
}

std::optional<SessionInfo> read_session_info(std::string_view text) {
  auto v = json_of(text);
  return v ? session_of(*v) : std::nullopt;
}

std::optional<PanicInfo> read_panic_info(std::string_view text) {
  auto v = json_of(text);
  return v ? panic_of(*v) : std::nullopt;
}

std::optional<CrashRecord> read_crash_record(std::string_view text) {
  auto v = json_of(text);
  if (!v || !v->is_object())
    return std::nullopt;
  CrashRecord r;
  const JsonValue *session = v->find("session");
  auto s = session ? session_of(*session) : std::nullopt;
  if (!s || !text_field(*v, "os", r.os) || !text_field(*v, "arch", r.arch))
    return std::nullopt;
  r.session = std::move(*s);
  if (const JsonValue *p = v->find("panic"); p && !p->is_null()) {
    r.panic = panic_of(*p);
    if (!r.panic)
      return std::nullopt;
  }
  if (const JsonValue *e = v->find("minidump_error"); e && !e->is_null()) {
    if (!e->is_string())
      return std::nullopt;
    r.minidump_error = e->text();
  }
  return r;
}

std::vector<std::pair<std::string, std::string>> crash_report_fields(const CrashRecord &r) {
  std::vector<std::pair<std::string, std::string>> f = {
      {"sentry[tags][channel]", r.session.release_channel},
      {"sentry[tags][version]", r.session.version},
      {"sentry[tags][binary]", r.session.binary},
      {"sentry[release]", r.session.commit_sha},
      {"platform", std::string(crash_report_platform)},
  };
  if (r.panic) {
    f.emplace_back("sentry[logentry][formatted]", mask_crash_message(r.panic->message));
    f.emplace_back("sentry[tags][panic_location]", r.panic->location);
  }
  if (r.minidump_error)
    f.emplace_back("sentry[extra][minidump_error]", mask_crash_message(*r.minidump_error));
  return f;
}

std::vector<std::pair<fs::path, fs::path>> list_pending_crash_reports(const fs::path &folder,
                                                                      fs::file_time_type now) {
  std::vector<std::pair<fs::path, fs::path>> pairs;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    return pairs;
  constexpr auto month = std::chrono::seconds(2'592'000);
  for (const auto &entry : it) {
    const fs::path &dump = entry.path();
    if (dump.extension() != ".dmp")
      continue;
    fs::path record = dump;
    record.replace_extension("json");
    auto written = entry.last_write_time(ec);
    if (!ec && written < now && now - written > month) {
      fs::remove(dump, ec);
      fs::remove(record, ec);
      continue;
    }
    if (fs::is_regular_file(record, ec))
      pairs.emplace_back(dump, record);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

} // namespace selvor
