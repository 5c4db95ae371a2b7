#pragma once

#include "features/request/request_views.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <string>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

gui::AnyElement render_field_label(std::string text, const ShellColors &c);

// A labelled switch. Its knob animation is kept per request tab and settles on the setting,
// so another tab's switch never shows this one's last target.
gui::AnyElement render_switch_setting_row(const std::string &id, std::string label, bool value,
                                          SelvorApp &app, const ShellColors &c, gui::Window &window,
                                          gui::Context<SelvorApp> &cx,
                                          std::function<void(SelvorApp &)> toggle,
                                          std::function<bool(const SelvorApp &)> getter);

// The same row drawn from where its knob stands (0 off to 1 on); `key` names its animation.
gui::AnyElement render_switch_setting_row(const std::string &id, std::string label,
                                          const std::string &key, float knob, const ShellColors &c,
                                          const shell::ViewUpdate &update,
                                          std::function<void(SelvorApp &)> toggle,
                                          std::function<bool(const SelvorApp &)> getter);

// A labelled number field, its unit beside its name when given; read-only with its text without row
// fields.
gui::AnyElement render_number_setting_row(std::string label, FieldId field, const std::string &text,
                                          const ShellColors &c, const RowFields *fields = nullptr,
                                          std::string unit = {});

} // namespace selvor::ui
