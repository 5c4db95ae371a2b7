/*
 * Joins the text entries in order, with nothing between them.
 */
#include "gui/platform/platform.h"

namespace gui {

std::string ClipboardItem::text() const {
  std::string out;
  for (auto &t : texts)
    out += t;
  return out;
}

} // namespace gui
