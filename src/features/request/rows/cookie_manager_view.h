#pragma once

#include "domain/records/cookie.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One domain and its cookies, as `cookies_by_domain` groups the jar.
using CookieGroup = std::pair<std::string, std::vector<const Cookie *>>;

// One domain's element; its cookies are numbered from `counter_at_start` + 1. A virtual list
// builds only the groups in view with it.
gui::AnyElement cookie_domain_group(const CookieGroup &group, std::size_t counter_at_start,
                                    std::uint64_t now_ms, const ShellColors &c,
                                    const shell::ViewUpdate &update);
gui::AnyElement cookie_domain_group(const CookieGroup &group, std::size_t counter_at_start,
                                    std::uint64_t now_ms, const ShellColors &c,
                                    const gui::WeakEntity<SelvorApp> &weak);

// Appends one element per domain: its header with "Clear", then one row per cookie with its
// detail line and delete button. `counter` numbers the cookies across every group of a frame.
void cookie_manager_view(const std::vector<CookieGroup> &groups, std::vector<gui::AnyElement> &out,
                         std::size_t &counter, std::uint64_t now_ms, const ShellColors &c,
                         const shell::ViewUpdate &update);
void cookie_manager_view(const std::vector<CookieGroup> &groups, std::vector<gui::AnyElement> &out,
                         std::size_t &counter, std::uint64_t now_ms, const ShellColors &c,
                         const gui::WeakEntity<SelvorApp> &weak);

} // namespace selvor::ui
