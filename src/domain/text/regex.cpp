#include "domain/text/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace selvor {

struct Regex::Impl {
  pcre2_code *code = nullptr;
  ~Impl() { pcre2_code_free(code); }
};

namespace {

struct MatchData {
  pcre2_match_data *data;
  explicit MatchData(const pcre2_code *code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData &) = delete;
  MatchData &operator=(const MatchData &) = delete;
};

} // namespace

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (impl_->code == nullptr) {
    std::fprintf(stderr, "regular expression does not compile: %.*s\n",
                 static_cast<int>(pattern.size()), pattern.data());
    std::abort();
  }
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex &&) noexcept = default;
Regex &Regex::operator=(Regex &&) noexcept = default;

void Regex::for_each_match(std::string_view subject,
                           const std::function<void(Groups groups)> &on_match) const {
  MatchData md(impl_->code);
  const auto *text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;
  std::size_t at = 0;
  while (at <= subject.size()) {
    const int rc = pcre2_match(impl_->code, text, subject.size(), at, 0, md.data, nullptr);
    if (rc < 0)
      return;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.data);
    const std::uint32_t count = pcre2_get_ovector_count(md.data);
    groups.assign(count, std::nullopt);
    for (std::uint32_t g = 0; g < count && g < static_cast<std::uint32_t>(rc); ++g)
      if (ov[2 * g] != PCRE2_UNSET)
        groups[g] = std::pair<std::size_t, std::size_t>(ov[2 * g], ov[2 * g + 1]);
    on_match(Groups(groups.data(), static_cast<std::size_t>(rc)));
    std::size_t next = ov[1];
    if (next == ov[0]) {
      // An empty match moves on by one whole character.
      ++next;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80)
        ++next;
    }
    at = next;
  }
}

bool Regex::search(std::string_view subject) const {
  MatchData md(impl_->code);
  return pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                     0, md.data, nullptr) >= 0;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
  std::string out(subject.size() + subject.size() / 4 + 64, '\0');
  for (;;) {
    PCRE2_SIZE size = out.size();
    const int rc =
        pcre2_substitute(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                         nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                         replacement.size(), reinterpret_cast<PCRE2_UCHAR *>(out.data()), &size);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      out.assign(size + 1, '\0');
      continue;
    }
    if (rc < 0)
      return std::string(subject);
    out.resize(size);
    return out;
  }
}

const Regex &cached_regex(std::string_view pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Regex>, std::less<>> cache;
  const std::lock_guard lock(mutex);
  auto it = cache.find(pattern);
  if (it == cache.end())
    it = cache.emplace(std::string(pattern), std::make_unique<Regex>(pattern)).first;
  return *it->second;
}

} // namespace selvor
