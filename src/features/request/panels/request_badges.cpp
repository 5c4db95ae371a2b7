#include "features/request/panels/request_badges.h"

#include "domain/auth/simple_auth.h"
#include "domain/text/blank.h"

namespace selvor::panels {

std::size_t changed_settings_count(const RequestSettings &s) {
  const RequestSettings d;
  return (s.follow_redirects != d.follow_redirects) + (s.max_redirects != d.max_redirects) +
         (s.timeout_secs != d.timeout_secs) + (s.verify_ssl != d.verify_ssl) +
         (s.encode_url != d.encode_url) + !trim_unicode(s.proxy_url).empty();
}

std::size_t count_active_checks(const RequestState &r) {
  std::size_t n = 0;
  for (const RuntimeScript &s : r.runtime.scripts)
    n += !trim_unicode(s.code).empty();
  for (const RuntimeAssertion &a : r.runtime.assertions)
    n += !a.disabled;
  return n;
}

std::array<std::size_t, request_panel_count> request_panel_counts(const RequestState &r,
                                                                  std::size_t cookie_count) {
  std::array<std::size_t, request_panel_count> n{};
  for (const KeyValue &p : r.params)
    n[0] += p.enabled && !p.key.empty();
  // Path parameters count as the request view draws them, beside the query rows in one panel:
  // every one is sent, so none is left out of the badge.
  n[0] += r.path_params.size();
  for (const KeyValue &h : r.headers)
    n[1] += h.enabled && !h.key.empty();
  n[2] = auth_is_configured(r.auth) ? 1 : 0;
  n[4] = count_active_checks(r);
  for (const EnvVar &v : r.vars.pre_request)
    n[5] += v.enabled;
  for (const PostResponseVar &v : r.vars.post_response)
    n[5] += v.enabled;
  n[6] = changed_settings_count(r.settings);
  n[7] = cookie_count;
  return n;
}

} // namespace selvor::panels
