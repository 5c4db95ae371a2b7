/*
 * Turns a JSON fixture into a response record that can be shown as if it had been received. The
 * text is parsed without exceptions, while the typed reads that follow may throw and are caught
 * together, so every failure reaches the caller as an Error. The size and the ok flag are derived
 * at the end, from the fields already read.
 */
#include "response_fixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace probe {

namespace {

std::expected<std::string, selvor::Error> read_file(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  if (!in)
    return std::unexpected("Couldn't read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

std::expected<selvor::ResponseRecord, selvor::Error>
read_response_fixture(const std::filesystem::path &path) {
  auto text = read_file(path);
  if (!text)
    return std::unexpected(text.error());
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::unexpected(path.string() + " is not a JSON object");
  selvor::ResponseRecord r;
  try {
    if (j.contains("status") && !j["status"].is_null())
      r.status = j["status"].get<std::uint16_t>();
    r.status_text = j.value("status_text", "");
    // The default's type decides the type read, so 0ull keeps the full 64 bits.
    r.duration_ms = j.value("duration_ms", 0ull);
    for (const auto &h : j.value("headers", nlohmann::json::array()))
      r.headers.push_back({h.at(0).get<std::string>(), h.at(1).get<std::string>()});
    if (j.contains("body_file")) {
      // Resolved against the fixture's own folder, so the working directory doesn't matter.
      auto body = read_file(path.parent_path() / j["body_file"].get<std::string>());
      if (!body)
        return std::unexpected(body.error());
      r.body = std::move(*body);
    } else {
      r.body = j.value("body", "");
    }
    if (j.contains("error") && !j["error"].is_null())
      r.error = j["error"].get<std::string>();
    for (const auto &t : j.value("tests", nlohmann::json::array())) {
      selvor::TestResult result;
      result.name = t.value("name", "");
      result.passed = t.value("passed", false);
      result.skipped = t.value("skipped", false);
      if (t.contains("error"))
        result.error = t["error"].get<std::string>();
      r.test_results.push_back(std::move(result));
    }
  } catch (const nlohmann::json::exception &e) {
    return std::unexpected(path.string() + ": " + e.what());
  }
  r.size_bytes = r.body.size();
  // Needs a status below 400 and no error: 302 is ok, while 404 or a missing status isn't.
  r.ok = !r.error && r.status && *r.status < 400;
  return r;
}

} // namespace probe
