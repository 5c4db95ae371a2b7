#include "ui/panels/request_view.h"

#include "app/selvor_app.h"
#include "gui/element/div.h"

namespace selvor::ui {

gui::AnyElement render_request_view(SelvorApp &, gui::Window &, gui::Context<SelvorApp> &,
                                    const ShellColors &c) {
  return gui::div().id("request-view").flex_col().grow().min_h(0).bg(c.background);
}

} // namespace selvor::ui
