/*
 * Turns Qt's key codes and modifier bits into the names and flags the rest of `gui` uses for
 * keystrokes. A key is matched in stages, from fixed names through ranges of codes to the text it
 * produced, and the first stage that fits decides.
 */
#include "gui/qt/qt_keys.h"
#include "gui/text/ascii.h"

#include <Qt>

#include <cctype>

namespace gui {

std::optional<std::string> qt_key_name(int key, const std::string &text) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return "enter";
  case Qt::Key_Escape:
    return "escape";
  // Qt reports Shift+Tab as Backtab; both give "tab", so the shift shows only in the modifiers.
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    return "tab";
  case Qt::Key_Backspace:
    return "backspace";
  case Qt::Key_Delete:
    return "delete";
  case Qt::Key_Insert:
    return "insert";
  case Qt::Key_Home:
    return "home";
  case Qt::Key_End:
    return "end";
  case Qt::Key_PageUp:
    return "pageup";
  case Qt::Key_PageDown:
    return "pagedown";
  case Qt::Key_Left:
    return "left";
  case Qt::Key_Right:
    return "right";
  case Qt::Key_Up:
    return "up";
  case Qt::Key_Down:
    return "down";
  case Qt::Key_Space:
    return "space";
  case Qt::Key_Menu:
    return "menu";
  case Qt::Key_Shift:
    return "shift";
  case Qt::Key_Control:
    return "control";
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
    return "alt";
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
    return "super";
  case Qt::Key_Cut:
    return "cut";
  case Qt::Key_Copy:
    return "copy";
  case Qt::Key_Paste:
    return "paste";
  case Qt::Key_Undo:
    return "undo";
  case Qt::Key_Redo:
    return "redo";
  default:
    break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
    return "f" + std::to_string(key - Qt::Key_F1 + 1);
  // Checked before the text, because with Control held the text is a control character: Ctrl+A
  // still gives "a". The case is dropped here too.
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  // Symbols: the produced character when it is printable, else the ASCII key code.
  if (text.size() == 1 && std::isprint(static_cast<unsigned char>(text[0])))
    return std::string(1, ascii_lower(text[0]));
  // Reached when the text is no help: Ctrl+[ produces the unprintable 0x1b, but its key code 0x5b
  // gives "[".
  if (key > 0x20 && key < 0x7f)
    return std::string(1, ascii_lower(static_cast<char>(key)));
  return std::nullopt;
}

// Each flag is a bit test converted to bool; Qt's Meta becomes `platform`, matching the "super"
// key name above.
Modifiers qt_modifiers(int m) {
  Modifiers out;
  out.control = m & Qt::ControlModifier;
  out.alt = m & Qt::AltModifier;
  out.shift = m & Qt::ShiftModifier;
  out.platform = m & Qt::MetaModifier;
  return out;
}

} // namespace gui
