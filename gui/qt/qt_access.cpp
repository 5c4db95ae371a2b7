/*
 * Shows a window's tree of described elements to Qt's accessibility layer, so that a screen reader
 * can walk, read and operate it. QtAccess::update takes a new tree, rebuilds the shared State and
 * sends events for what differs from the tree before. Qt reaches the elements through interfaces
 * that hold a node key and a weak pointer to State, so they outlive a change of tree and answer
 * from the latest one. Presses, focus requests and edits run the other way, through the window's
 * callbacks and its input handler. Interfaces are made on demand, handed to Qt's cache under an
 * id, and deleted when their key leaves the tree or the QtAccess is destroyed.
 */
#include "gui/qt/qt_access.h"

#include "gui/window/input_handler.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <ranges>
#include <unordered_map>
#include <vector>

namespace gui {

// What one window's interfaces share. The QtAccess owns it, while the interfaces and the window
// map hold it weakly, so a question asked after the QtAccess is gone finds nothing instead of a
// dangling pointer. Node numbers index `tree` and hold only until the next update; a key names the
// same element across updates.
struct QtAccess::State {
  QWindow *window = nullptr;
  // Borrowed, like the window: both must outlive the QtAccess. As the address is kept, functions
  // assigned to the struct later are seen here too.
  const PlatformWindowCallbacks *callbacks = nullptr;
  AccessTree tree;
  std::unordered_map<std::uint64_t, std::uint32_t> index; // key → node of `tree`
  // By node number and in tree order. Rows are left out: their cells stand in the list of the
  // row's own parent.
  std::vector<std::vector<std::uint32_t>> children;
  // The nodes whose `up` is ~0u, which are the window's direct children.
  std::vector<std::uint32_t> roots;
  // Each node's parent as a reader sees it: a table's rows are not shown, their cells are the
  // table's children.
  std::vector<std::uint32_t> up;
  // The interfaces handed to Qt, by node key; Qt's cache owns them until they are deleted.
  std::unordered_map<std::uint64_t, QAccessible::Id> ids;
  // The caret of the focused field as last reported.
  std::uint64_t caret_key = 0;
  // Counted in UTF-16 units, as Qt counts text, not in bytes.
  int caret = -1;
  std::pair<std::size_t, std::size_t> selection; // its selection then, empty at the caret

  // Null when the key is not in the current tree, and `at` is then left untouched. The result
  // points into `tree`, so it must not be kept across an update.
  const AccessNode *node(std::uint64_t key, std::uint32_t *at = nullptr) const {
    auto it = index.find(key);
    if (it == index.end())
      return nullptr;
    if (at)
      *at = it->second;
    return &tree.nodes[it->second];
  }
  QAccessibleInterface *iface(std::uint32_t node);
  // Only the node that owns the window's input gets the handler, so that one field never answers
  // with the caret of another. A callback that was not set counts as no handler.
  InputHandler *input_of(std::uint32_t node) const {
    if (tree.input_owner != node || !callbacks || !callbacks->input_handler)
      return nullptr;
    return callbacks->input_handler();
  }
  // Bounds are in window coordinates. Only the origin is mapped, and fractions are cut off: an x
  // of 10.7 becomes 10 before the window's position is added.
  QRect to_screen(const Bounds &b) const {
    const QPoint at =
        window->mapToGlobal(QPoint(static_cast<int>(b.origin.x), static_cast<int>(b.origin.y)));
    return {at, QSize(static_cast<int>(b.size.width), static_cast<int>(b.size.height))};
  }
  // The topmost (last drawn) of `nodes` shown at the window point: Qt asks a parent for its
  // child there, and the reader walks on down.
  QAccessibleInterface *at_point(const std::vector<std::uint32_t> &nodes, QPoint p) {
    const Point at{static_cast<float>(p.x()), static_cast<float>(p.y())};
    for (const std::uint32_t i : std::views::reverse(nodes))
      if (tree.nodes[i].shown && tree.nodes[i].bounds.contains(at))
        return iface(i);
    return nullptr;
  }
};

namespace {

// Lets the factory, which gets only an object from Qt, find the state of its window. The entries
// are weak, so the map keeps no state alive; the QtAccess destructor takes its entry out.
std::unordered_map<const QWindow *, std::weak_ptr<QtAccess::State>> &windows() {
  static std::unordered_map<const QWindow *, std::weak_ptr<QtAccess::State>> w;
  return w;
}

// There is no default label, so a compiler that checks enum switches can point out a role missing
// here. A node without a role becomes a plain Client.
QAccessible::Role qt_role(AccessRole r) {
  switch (r) {
  case AccessRole::push_button:
    return QAccessible::Button;
  case AccessRole::check_box:
    return QAccessible::CheckBox;
  case AccessRole::page_tab:
    return QAccessible::PageTab;
  case AccessRole::page_tab_list:
    return QAccessible::PageTabList;
  case AccessRole::menu:
    return QAccessible::PopupMenu;
  case AccessRole::menu_item:
    return QAccessible::MenuItem;
  case AccessRole::text_field:
    return QAccessible::EditableText;
  case AccessRole::list:
    return QAccessible::List;
  case AccessRole::list_item:
    return QAccessible::ListItem;
  case AccessRole::tree:
    return QAccessible::Tree;
  case AccessRole::tree_item:
    return QAccessible::TreeItem;
  case AccessRole::dialog:
    return QAccessible::Dialog;
  case AccessRole::status_bar:
    return QAccessible::StatusBar;
  case AccessRole::alert:
    return QAccessible::AlertMessage;
  case AccessRole::region:
    return QAccessible::Grouping;
  case AccessRole::table:
    return QAccessible::Table;
  case AccessRole::table_row:
    return QAccessible::Row;
  case AccessRole::table_cell:
    return QAccessible::Cell;
  case AccessRole::label:
    return QAccessible::StaticText;
  case AccessRole::heading:
    return QAccessible::Heading;
  case AccessRole::none:
    break;
  }
  return QAccessible::Client;
}

// A grid, or a list or a tree read as one: a reader says where its rows are ("row 3 of 7").
bool holds_rows(AccessRole r) {
  return r == AccessRole::table || r == AccessRole::list || r == AccessRole::tree;
}

// A long text wins over `value`, and its function is called anew on each request. The view owns
// nothing, so the text behind it must stay in place while the result is used.
std::string_view value_of(const Accessibility &a) {
  if (a.long_value)
    return (*a.long_value)();
  return a.value ? std::string_view(*a.value) : std::string_view();
}

// Masking puts one bullet for each UTF-16 unit, so "abc" becomes three bullets and the length
// matches that of the real text.
QString shown_text(const Accessibility &a) {
  const std::string_view text = value_of(a);
  QString v = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // A secret field gives its length, never its text.
  return a.masked ? QString(v.size(), QChar(0x2022)) : v;
}

// The UTF-16 offset of a byte offset into a node's text.
int utf16_offset(const Accessibility &a, std::size_t byte) {
  // A masked text gives away no position: any byte offset becomes 0.
  if (a.masked)
    return 0;
  // Converts the text before the offset and counts its units. In "éa" the first letter takes two
  // bytes but one unit, so byte 3 gives 2. An offset past the end counts as the end.
  const std::string_view v = value_of(a);
  return static_cast<int>(
      QString::fromUtf8(v.data(), static_cast<qsizetype>(std::min(byte, v.size()))).size());
}

// One described element as Qt sees it. It stores the key and looks its node up for each question,
// so it follows the element from tree to tree and turns invalid once the key is gone. The same
// class serves all roles; interface_cast decides which of its bases a reader may use.
class NodeAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface,
                             public QAccessibleTableInterface,
                             public QAccessibleTableCellInterface {
public:
  NodeAccessible(std::weak_ptr<QtAccess::State> state, std::uint64_t key)
      : state_(std::move(state)), key_(key) {}

  std::uint64_t key() const { return key_; }

  bool isValid() const override { return look() != nullptr; }
  // No QObject stands behind an element; Qt knows it by the id it was registered under.
  QObject *object() const override { return nullptr; }
  QWindow *window() const override {
    auto s = state_.lock();
    return s ? s->window : nullptr;
  }
  QAccessibleInterface *parent() const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    const AccessNode *n = s ? s->node(key_, &at) : nullptr;
    if (!n)
      return nullptr;
    // ~0u marks an element at the top level. Its parent is the window, whose interface Qt gets
    // through the factory below.
    if (s->up[at] == ~0u)
      return QAccessible::queryAccessibleInterface(s->window);
    return s->iface(s->up[at]);
  }
  int childCount() const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    return s && s->node(key_, &at) ? static_cast<int>(s->children[at].size()) : 0;
  }
  QAccessibleInterface *child(int i) const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    if (!s || !s->node(key_, &at) || i < 0 || i >= static_cast<int>(s->children[at].size()))
      return nullptr;
    return s->iface(s->children[at][static_cast<size_t>(i)]);
  }
  // Both keys are turned into node numbers of the current tree before the search. An interface of
  // another class, one whose key is gone and one that is not a direct child all give -1.
  int indexOfChild(const QAccessibleInterface *child) const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    const auto *c = dynamic_cast<const NodeAccessible *>(child);
    std::uint32_t ci = 0;
    if (!s || !c || !s->node(key_, &at) || !s->node(c->key(), &ci))
      return -1;
    auto &kids = s->children[at];
    auto it = std::find(kids.begin(), kids.end(), ci);
    return it == kids.end() ? -1 : static_cast<int>(it - kids.begin());
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    if (!s || !s->node(key_, &at))
      return nullptr;
    // Qt asks in screen coordinates, while the bounds compared in at_point are the window's own.
    return s->at_point(s->children[at], s->window->mapFromGlobal(QPoint(x, y)));
  }
  QString text(QAccessible::Text t) const override {
    const AccessNode *n = look();
    if (!n)
      return {};
    switch (t) {
    case QAccessible::Name:
      return QString::fromStdString(n->about.name);
    case QAccessible::Description:
      return QString::fromStdString(n->about.description);
    case QAccessible::Value:
      // `value` decides whether there is a value at all; shown_text then gives the long text
      // instead where there is one. A node with only a long text answers empty here.
      return n->about.value ? shown_text(n->about) : QString();
    default:
      return {};
    }
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    auto s = state_.lock();
    const AccessNode *n = s ? s->node(key_) : nullptr;
    return n ? s->to_screen(n->bounds) : QRect();
  }
  QAccessible::Role role() const override {
    const AccessNode *n = look();
    return n ? qt_role(n->about.role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State st;
    const AccessNode *n = look();
    if (!n) {
      // An element that has left the tree may still be asked; it says so by this flag, with the
      // other flags at their defaults.
      st.invalid = true;
      return st;
    }
    const Accessibility &a = n->about;
    st.focusable = n->focus.has_value();
    st.focused = n->focused;
    st.disabled = a.disabled;
    // Scrolled out of its list, a row is there but off the screen; clipped away otherwise (a
    // part folded shut), it is not shown at all.
    st.invisible = !n->shown && !n->scrolled_out;
    st.offscreen = !n->shown;
    // Unset means the element cannot be checked, while a stored false means it is unchecked. Mixed
    // wins over checked: with both true, only checkStateMixed is raised.
    if (a.checked) {
      st.checkable = true;
      st.checked = *a.checked && !a.mixed;
      st.checkStateMixed = a.mixed;
    }
    // A chosen button among others (a theme, a keymap, a mode) says so as a chosen item does.
    if (a.role == AccessRole::page_tab || a.role == AccessRole::list_item ||
        a.role == AccessRole::tree_item || a.role == AccessRole::menu_item || a.selected) {
      st.selectable = true;
      st.selected = a.selected;
    }
    // Unset leaves all three flags off, so a leaf is not called collapsed. A set one raises either
    // expanded or collapsed, never both.
    if (a.expanded) {
      st.expandable = true;
      st.expanded = *a.expanded;
      st.collapsed = !*a.expanded;
    }
    if (a.role == AccessRole::text_field) {
      st.editable = !a.read_only;
      st.readOnly = a.read_only;
      st.multiLine = a.multi_line;
      st.passwordEdit = a.masked;
      st.selectableText = true;
    }
    st.modal = a.role == AccessRole::dialog;
    return st;
  }
  // Qt gets at the extra interfaces only through this cast, so each is offered where the node has
  // the data for it. The static_casts are needed because the result travels as a void pointer and
  // the bases lie at different addresses within the object.
  void *interface_cast(QAccessible::InterfaceType t) override {
    const AccessNode *n = look();
    if (t == QAccessible::ActionInterface)
      return static_cast<QAccessibleActionInterface *>(this);
    if (t == QAccessible::TextInterface && n && n->about.value)
      return static_cast<QAccessibleTextInterface *>(this);
    // This depends on who owns the input at the moment of asking: a field offers editing only
    // while it is the input owner.
    if (t == QAccessible::EditableTextInterface && n && n->about.value && !n->about.read_only &&
        input())
      return static_cast<QAccessibleEditableTextInterface *>(this);
    if (t == QAccessible::TableInterface && n && holds_rows(n->about.role))
      return static_cast<QAccessibleTableInterface *>(this);
    if (t == QAccessible::TableCellInterface && n && n->about.cell)
      return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
  }

  // Actions: a press does what a click does; a check box's press toggles it.
  QStringList actionNames() const override {
    QStringList names;
    const AccessNode *n = look();
    if (!n)
      return names;
    // A node with `checked` offers a toggle in place of a press. A disabled one offers neither,
    // but can still offer focus.
    if (pressable(n->about.role) && !n->about.disabled)
      names << (n->about.checked ? toggleAction() : pressAction());
    if (n->focus)
      names << setFocusAction();
    return names;
  }
  // The callbacks take a node number, so the key is resolved at the moment of the call. Press and
  // toggle share one callback, and an unknown name does nothing.
  void doAction(const QString &name) override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    if (!s || !s->node(key_, &at) || !s->callbacks)
      return;
    if ((name == pressAction() || name == toggleAction()) && s->callbacks->access_press)
      s->callbacks->access_press(at);
    else if (name == setFocusAction() && s->callbacks->access_focus)
      s->callbacks->access_focus(at);
  }
  // The shortcut belongs to the press or toggle; asking for the focus action's keys gives an empty
  // list.
  QStringList keyBindingsForAction(const QString &name) const override {
    const AccessNode *n = look();
    if (!n || n->about.shortcut.empty() || (name != pressAction() && name != toggleAction()))
      return {};
    return {QString::fromStdString(n->about.shortcut)};
  }

  // Editing by a reader, dictation or voice control: the text goes in as typed text does,
  // through the focused input.
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  // An insertion replaces an empty range and a deletion puts in an empty text, so both pass the
  // checks in replaceText.
  void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString &text) override {
    InputHandler *h = input();
    if (!h || !h->accepts_text())
      return;
    // Ends given backwards are swapped and negative ones raised to 0: (5, 2) becomes 2 to 5, and
    // (-1, 3) becomes 0 to 3.
    const auto a = static_cast<size_t>(std::max(0, std::min(start, end)));
    const auto b = static_cast<size_t>(std::max(0, std::max(start, end)));
    h->commit_text(Utf16Range{a, b}, text.toStdString());
  }

  // Text: the field's text from the tree, its caret and selection from the focused input.
  void selection(int i, int *start, int *end) const override {
    *start = *end = 0;
    // There is at most one selection, number 0. For another index, or with none known, both ends
    // stay 0.
    if (auto sel = selected(); sel && i == 0) {
      *start = static_cast<int>(sel->range.start);
      *end = static_cast<int>(sel->range.end);
    }
  }
  int selectionCount() const override {
    auto sel = selected();
    // An empty range is a bare caret and counts as no selection.
    return sel && sel->range.start != sel->range.end ? 1 : 0;
  }
  // With room for one selection only, adding one replaces what was selected.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    // Collapsing to the caret drops the selection and leaves the caret where it was, so its
    // position is read first.
    const int caret = cursorPosition();
    setSelection(0, caret, caret);
  }
  // Works only while this node owns the input; elsewhere the request is dropped. The selection's
  // index is ignored, as there is just one.
  void setSelection(int, int start, int end) override {
    if (InputHandler *h = input())
      h->select_utf16_range(
          {static_cast<size_t>(std::max(0, start)), static_cast<size_t>(std::max(0, end))});
  }
  // The caret is the end that moves: with 2 to 5 selected it is at 5, or at 2 when the selection
  // is reversed.
  int cursorPosition() const override {
    auto sel = selected();
    if (!sel)
      return 0;
    return static_cast<int>(sel->reversed ? sel->range.start : sel->range.end);
  }
  void setCursorPosition(int at) override { setSelection(0, at, at); }
  // A negative end means up to the end of the text, and other values are pulled into range. On ten
  // units, (8, 20) gives 8 to 10, while (6, 3) gives an empty text, as the end may not lie before
  // the start.
  QString text(int start, int end) const override {
    const AccessNode *n = look();
    if (!n)
      return {};
    const QString all = whole_text(n->about);
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = end < 0 ? static_cast<int>(all.size())
                  : std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override {
    const AccessNode *n = look();
    return n ? static_cast<int>(whole_text(n->about).size()) : 0;
  }
  // Asks for the bounds of one UTF-16 unit, which come back in window coordinates. A node that
  // does not own the input has no handler to ask and gives an empty rectangle.
  QRect characterRect(int offset) const override {
    auto s = state_.lock();
    InputHandler *h = input();
    if (!s || !h || offset < 0)
      return {};
    auto b = h->utf16_range_bounds({static_cast<size_t>(offset), static_cast<size_t>(offset) + 1});
    return b ? s->to_screen(*b) : QRect();
  }
  // The reverse of characterRect: the screen point is made local before the handler sees it. -1
  // means no handler or no text at that point.
  int offsetAtPoint(const QPoint &p) const override {
    auto s = state_.lock();
    InputHandler *h = input();
    if (!s || !h)
      return -1;
    const QPoint local = s->window->mapFromGlobal(p);
    auto at =
        h->utf16_index_at_point({static_cast<float>(local.x()), static_cast<float>(local.y())});
    return at ? static_cast<int>(*at) : -1;
  }
  void scrollToSubstring(int, int) override {}
  // No formatting is reported; the empty range at `offset` goes with the empty answer.
  QString attributes(int offset, int *start, int *end) const override {
    *start = *end = offset;
    return {};
  }

  // Table: its cells by row and column, its columns named by their headers.
  QAccessibleInterface *caption() const override { return nullptr; }
  QAccessibleInterface *summary() const override { return nullptr; }
  // Rows and columns count from 0. A place without a described cell gives null, which also happens
  // within rowCount: a list may state 1000 rows while only 20 of them are in the tree.
  QAccessibleInterface *cellAt(int row, int column) const override {
    auto s = state_.lock();
    if (!s)
      return nullptr;
    for (const std::uint32_t i : cells())
      if (*s->tree.nodes[i].about.cell ==
          std::pair{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)})
        return s->iface(i);
    return nullptr;
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface *> selectedCells() const override { return {}; }
  QString columnDescription(int column) const override {
    const AccessNode *n = look();
    if (!n || column < 0 || column >= static_cast<int>(n->about.columns.size()))
      return {};
    return QString::fromStdString(n->about.columns[static_cast<size_t>(column)]);
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  // The larger of the headers given and the furthest column in use plus one: three headers and a
  // cell in column 4 give 5.
  int columnCount() const override {
    const AccessNode *n = look();
    int count = n ? static_cast<int>(n->about.columns.size()) : 0;
    auto s = state_.lock();
    // `s` is not tested because cells() is empty once the state is gone, so the body does not run
    // then.
    for (const std::uint32_t i : cells())
      count = std::max(count, static_cast<int>(s->tree.nodes[i].about.cell->second) + 1);
    return count;
  }
  int rowCount() const override {
    auto s = state_.lock();
    const AccessNode *n = look();
    // A stated count wins, since the tree may hold only part of the rows. Without it the furthest
    // described row plus one is used, so cells in rows 0 to 6 give 7.
    if (n && n->about.row_count)
      return static_cast<int>(*n->about.row_count);
    int count = 0;
    for (const std::uint32_t i : cells())
      count = std::max(count, static_cast<int>(s->tree.nodes[i].about.cell->first) + 1);
    return count;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent *) override {}

  // Cell: where it lies in its table.
  bool isSelected() const override {
    const AccessNode *n = look();
    return n && n->about.selected;
  }
  // Headers are known as names only, through columnDescription, so there are no header cells to
  // hand out.
  QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
  // `cell` holds the row first and the column second; -1 stands for an element without a place.
  int columnIndex() const override {
    const AccessNode *n = look();
    return n && n->about.cell ? static_cast<int>(n->about.cell->second) : -1;
  }
  int rowIndex() const override {
    const AccessNode *n = look();
    return n && n->about.cell ? static_cast<int>(n->about.cell->first) : -1;
  }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override {
    auto s = state_.lock();
    std::uint32_t at = 0;
    if (!s || !s->node(key_, &at))
      return nullptr;
    // The climb starts at the parent, so a list that is itself a cell does not name itself. It
    // stops at the nearest holder of rows: an item of a list within a table belongs to the list.
    for (std::uint32_t p = s->up[at]; p != ~0u; p = s->up[p])
      if (holds_rows(s->tree.nodes[p].about.role))
        return s->iface(p);
    return nullptr;
  }

private:
  // A long shared text is converted once, not on every question a reader asks of it.
  QString whole_text(const Accessibility &a) const {
    if (!a.long_value || a.masked)
      return shown_text(a);
    // The function's shared pointer is the key of this cache, so a changed text must come with a
    // new function object; the same object with other text would keep giving the earlier
    // conversion. Holding the pointer also keeps its address from being used again for another
    // text.
    if (converted_of_ != a.long_value) {
      converted_of_ = a.long_value;
      converted_ = shown_text(a);
    }
    return converted_;
  }
  const AccessNode *look() const {
    auto s = state_.lock();
    return s ? s->node(key_) : nullptr;
  }
  // Null unless this node owns the window's input, which is what limits editing and caret
  // questions to that field.
  InputHandler *input() const {
    auto s = state_.lock();
    std::uint32_t at = 0;
    return s && s->node(key_, &at) ? s->input_of(at) : nullptr;
  }
  // The input handler's own selection comes first. A text without one takes its selection from the
  // tree, or gives none.
  std::optional<Utf16Selection> selected() const {
    if (InputHandler *h = input())
      return h->utf16_selection(true);
    const AccessNode *n = look();
    if (!n || !n->about.text_selection)
      return std::nullopt;
    // The tree counts in bytes from anchor to head, and Qt wants ordered UTF-16 offsets. In plain
    // ASCII, anchor 7 and head 3 become the range 3 to 7, marked reversed.
    const auto [anchor, head] = *n->about.text_selection;
    const auto a = static_cast<size_t>(utf16_offset(n->about, anchor));
    const auto b = static_cast<size_t>(utf16_offset(n->about, head));
    return Utf16Selection{{std::min(a, b), std::max(a, b)}, b < a};
  }
  // The cells of this table, by row then column: those whose nearest table is this one.
  std::vector<std::uint32_t> cells() const {
    std::vector<std::uint32_t> out;
    auto s = state_.lock();
    std::uint32_t at = 0;
    if (!s || !s->node(key_, &at))
      return out;
    // A copy used as a stack. The order of the walk does not matter, as the result is sorted at
    // the end.
    std::vector<std::uint32_t> walk = s->children[at];
    while (!walk.empty()) {
      const std::uint32_t i = walk.back();
      walk.pop_back();
      const Accessibility &a = s->tree.nodes[i].about;
      // A nested holder of rows is skipped with all that lies below it, since those cells count
      // rows and columns of their own.
      if (holds_rows(a.role))
        continue;
      if (a.cell)
        out.push_back(i);
      walk.insert(walk.end(), s->children[i].begin(), s->children[i].end());
    }
    // Pairs compare row first, then column. Only nodes with a place were collected, so the
    // dereference holds for all of them.
    std::ranges::sort(out, {}, [&](std::uint32_t i) { return *s->tree.nodes[i].about.cell; });
    return out;
  }

  std::weak_ptr<QtAccess::State> state_;
  std::uint64_t key_;
  // Mutable because Qt's questions are const while whole_text fills the cache on the first of
  // them.
  mutable std::shared_ptr<const std::function<std::string_view()>> converted_of_;
  mutable QString converted_;
};

// The window: its title, and the described elements drawn at its top level.
class WindowAccessible final : public QAccessibleObject {
public:
  WindowAccessible(QWindow *w, std::weak_ptr<QtAccess::State> state)
      : QAccessibleObject(w), state_(std::move(state)) {}
  QWindow *window() const override { return static_cast<QWindow *>(object()); }
  // Above the window stands the application, where the chain of parents leaves this code.
  QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(qApp);
  }
  int childCount() const override {
    auto s = state_.lock();
    return s ? static_cast<int>(s->roots.size()) : 0;
  }
  QAccessibleInterface *child(int i) const override {
    auto s = state_.lock();
    if (!s || i < 0 || i >= static_cast<int>(s->roots.size()))
      return nullptr;
    return s->iface(s->roots[static_cast<size_t>(i)]);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    auto s = state_.lock();
    const auto *c = dynamic_cast<const NodeAccessible *>(child);
    std::uint32_t ci = 0;
    if (!s || !c || !s->node(c->key(), &ci))
      return -1;
    auto it = std::find(s->roots.begin(), s->roots.end(), ci);
    return it == s->roots.end() ? -1 : static_cast<int>(it - s->roots.begin());
  }
  // Searches the top-level elements only; Qt then asks the one found for its own child at the
  // point.
  QAccessibleInterface *childAt(int x, int y) const override {
    auto s = state_.lock();
    return s ? s->at_point(s->roots, window()->mapFromGlobal(QPoint(x, y))) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? window()->title() : QString();
  }
  // For a top-level window Qt gives this in screen coordinates, without the frame around it.
  QRect rect() const override { return window()->geometry(); }
  QAccessible::Role role() const override { return QAccessible::Window; }
  QAccessible::State state() const override {
    QAccessible::State st;
    st.active = window()->isActive();
    return st;
  }

private:
  std::weak_ptr<QtAccess::State> state_;
};

// Qt calls this when it needs an interface for an object. Null passes the object on, so windows
// without a QtAccess, and objects that are no windows, are left to Qt's other means.
QAccessibleInterface *factory(const QString &, QObject *object) {
  auto *w = qobject_cast<QWindow *>(object);
  if (!w)
    return nullptr;
  auto it = windows().find(w);
  if (it == windows().end())
    return nullptr;
  // Ownership goes to Qt, which keeps the interface in its cache.
  return new WindowAccessible(w, it->second);
}

// Tells every window when a reader starts or stops listening.
class Activation final : public QAccessible::ActivationObserver {
public:
  // Paired with the window so that the QtAccess destructor can find and remove its own entries.
  std::vector<std::pair<QWindow *, std::function<void(bool)>>> listeners;
  // The list is walked while the functions run, so a listener must not add or remove listeners
  // from within its call.
  void accessibilityActiveChanged(bool active) override {
    for (auto &[w, fn] : listeners)
      fn(active);
  }
};

// Made and installed on first use and never deleted, so the observer Qt points to stays valid
// until the process ends.
Activation &activation() {
  static Activation *a = [] {
    auto *made = new Activation;
    QAccessible::installActivationObserver(made);
    return made;
  }();
  return *a;
}

// Takes the event by reference, so a text or state event keeps its derived type. Qt may question
// the interfaces during this call, so State has to be consistent before anything is sent.
void send(QAccessibleEvent &&e) { QAccessible::updateAccessibility(&e); }

} // namespace

// Returns the same interface for a key as long as Qt still has it, which lets a reader recognise
// an element from frame to frame. If Qt has dropped the id, a new interface takes its place in
// `ids`.
QAccessibleInterface *QtAccess::State::iface(std::uint32_t node) {
  const std::uint64_t key = tree.nodes[node].key;
  if (auto it = ids.find(key); it != ids.end())
    if (QAccessibleInterface *i = QAccessible::accessibleInterface(it->second))
      return i;
  // State has no owning pointer to itself, so the weak one is fetched from the window map. The
  // window must therefore still be registered there.
  auto *made = new NodeAccessible(windows()[window], key);
  ids[key] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void install_access_factory() {
  // The initialiser of a static runs once per process, so a second window does not install the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&factory);
    return true;
  }();
  (void)installed;
}

QtAccess::QtAccess(QWindow &window, const PlatformWindowCallbacks &callbacks)
    : state_(std::make_shared<State>()) {
  install_access_factory();
  state_->window = &window;
  state_->callbacks = &callbacks;
  // From here on the factory can find the state; until then it answers null for this window.
  windows()[&window] = state_;
}

QtAccess::~QtAccess() {
  // Listeners go by window, so this also drops those added through on_active_changed, which is
  // static and knows no QtAccess.
  std::erase_if(activation().listeners, [&](auto &l) { return l.first == state_->window; });
  windows().erase(state_->window);
  // The interfaces belong to Qt's cache, so they are deleted by id. `state_` still exists while
  // this runs.
  for (auto &[key, id] : state_->ids)
    QAccessible::deleteAccessibleInterface(id);
}

bool QtAccess::active() { return QAccessible::isActive(); }

// The function hears of later changes only; the present state has to be asked through active().
void QtAccess::on_active_changed(QWindow &window, std::function<void(bool)> changed) {
  activation().listeners.emplace_back(&window, std::move(changed));
}

// Drops the interfaces whose elements are gone, swaps in the new tree, works out parents, children
// and places, and then, if a reader listens, compares both trees and sends events. The order
// matters: State must be complete before the events about the new tree, because the interfaces
// answer from it.
void QtAccess::update(const AccessTree &next) {
  State &s = *state_;
  std::unordered_map<std::uint64_t, std::uint32_t> next_index;
  next_index.reserve(next.nodes.size());
  // Of two nodes with the same key, emplace keeps the first, so lookups by key find that one.
  for (std::uint32_t i = 0; i < next.nodes.size(); ++i)
    next_index.emplace(next.nodes[i].key, i);
  // Interfaces of elements no longer drawn go. The topmost of those is told gone first, while
  // the tree it was in still stands: the bridge asks it for its parent.
  const bool telling = QAccessible::isActive();
  // Collected in the loop and deleted after it, so the interfaces still exist while the events
  // about them go out.
  std::vector<QAccessible::Id> gone;
  for (auto it = s.ids.begin(); it != s.ids.end();) {
    if (next_index.contains(it->first)) {
      ++it;
      continue;
    }
    std::uint32_t at = 0;
    if (telling && s.node(it->first, &at)) {
      // A parent that stays marks the topmost element of a removed part. When a panel with ten
      // buttons goes, one event is sent for the panel and none for the buttons, whose parent is
      // gone too.
      const std::uint32_t parent = s.up[at];
      if (parent != ~0u && next_index.contains(s.tree.nodes[parent].key))
        if (QAccessibleInterface *i = QAccessible::accessibleInterface(it->second))
          send(QAccessibleEvent(i, QAccessible::ObjectDestroyed));
    }
    gone.push_back(it->second);
    it = s.ids.erase(it);
  }
  for (const QAccessible::Id id : gone)
    QAccessible::deleteAccessibleInterface(id);

  AccessTree before = std::move(s.tree);
  // The index moves out with the tree before, since its numbers are good for that tree only.
  std::unordered_map<std::uint64_t, std::uint32_t> before_index = std::move(s.index);
  // Copied, because the loop below writes places into the nodes.
  s.tree = next;
  s.index = std::move(next_index);
  s.roots.clear();
  s.children.assign(s.tree.nodes.size(), {});
  s.up.assign(s.tree.nodes.size(), ~0u);
  // Rows of a grid, and the items of a list or a tree, counted where no place is given; a
  // row's described children are its cells, one a column.
  std::vector<std::uint32_t> rows_met(s.tree.nodes.size(), 0), columns_met(s.tree.nodes.size(), 0);
  // One pass is enough as long as a parent comes before its children: a row's parent and place
  // must be settled when its cells are reached.
  for (std::uint32_t i = 0; i < s.tree.nodes.size(); ++i) {
    AccessNode &n = s.tree.nodes[i];
    const std::uint32_t p = n.parent;
    const bool in_row = p != ~0u && s.tree.nodes[p].about.role == AccessRole::table_row;
    // Skips the row. With table 0, row 1 and cell 2, up[1] is 0 and so up[2] is 0 as well.
    s.up[i] = in_row ? s.up[p] : p;
    if (n.about.role == AccessRole::table_row) {
      // A given place wins, and the count goes on from it: after a row placed at 40, the next one
      // without a place gets 41.
      if (!n.about.cell)
        n.about.cell = std::pair{p != ~0u ? rows_met[p] : 0u, 0u};
      if (p != ~0u)
        rows_met[p] = n.about.cell->first + 1;
      // Leaves before the node is added to a list of children, which is what hides the row itself.
      continue;
    }
    if (in_row) {
      // The row's first child gets column 0, the next column 1, and so on. This replaces a place
      // the child may have brought along.
      n.about.cell = std::pair{s.tree.nodes[p].about.cell->first, columns_met[p]++};
    } else if (p != ~0u && holds_rows(s.tree.nodes[p].about.role) &&
               (n.about.role == AccessRole::list_item || n.about.role == AccessRole::tree_item)) {
      // An item of a list or a tree acts as a row with a single cell, so its column is 0. Counting
      // goes on from a given place, as for rows.
      if (!n.about.cell)
        n.about.cell = std::pair{rows_met[p], 0u};
      rows_met[p] = n.about.cell->first + 1;
    }
    (s.up[i] == ~0u ? s.roots : s.children[s.up[i]]).push_back(i);
  }
  // The tree and its lists are up to date by now, whether or not someone listens; the rest only
  // sends events and tracks the caret.
  if (!telling)
    return;

  // One event per change, found against the frame before.
  for (std::uint32_t i = 0; i < s.tree.nodes.size(); ++i) {
    const AccessNode &n = s.tree.nodes[i];
    if (n.about.role == AccessRole::table_row)
      continue; // never shown: its cells are
    auto was = before_index.find(n.key);
    if (was == before_index.end()) {
      // A dialog or a notice that appears is shown to the reader; another part that appears
      // under a part that was there is announced to its parent.
      if (n.about.role == AccessRole::dialog || n.about.role == AccessRole::alert) {
        send(QAccessibleEvent(s.iface(i), QAccessible::ObjectCreated));
        send(QAccessibleEvent(s.iface(i), QAccessible::ObjectShow));
      } else if (!before.nodes.empty() && s.up[i] != ~0u &&
                 before_index.contains(s.tree.nodes[s.up[i]].key)) {
        // Sent for the top of a new part only: the elements below it have a new parent, which the
        // earlier index does not hold. After an empty tree nothing is announced this way.
        send(QAccessibleEvent(s.iface(i), QAccessible::ObjectCreated));
      }
      continue;
    }
    const AccessNode &o = before.nodes[was->second];
    // These flags say which states differ, not what they are now; the new values are read through
    // state().
    QAccessible::State changed;
    if (o.about.checked != n.about.checked)
      changed.checked = true;
    if (o.about.expanded != n.about.expanded)
      changed.expanded = true;
    if (o.about.disabled != n.about.disabled)
      changed.disabled = true;
    if (changed.checked || changed.expanded || changed.disabled)
      send(QAccessibleStateChangeEvent(s.iface(i), changed));
    // A tab switch is told by the tab that became selected, not also by the one that stopped
    // being (Qt's bridge tells a selection as the item's selected state).
    if (!o.about.selected && n.about.selected)
      send(QAccessibleEvent(s.iface(i), QAccessible::SelectionAdd));
    // A new name or description is told where a reader is, or where it is news (a status, a
    // notice); elsewhere it is read when reached: a tab renamed as its URL is typed, a row's
    // age ticking.
    const AccessRole r = n.about.role;
    const bool told = s.tree.focused == i || r == AccessRole::status_bar ||
                      r == AccessRole::alert || r == AccessRole::dialog;
    if (told && !n.about.value && o.about.name != n.about.name)
      send(QAccessibleEvent(s.iface(i), QAccessible::NameChanged));
    if (told && o.about.description != n.about.description)
      send(QAccessibleEvent(s.iface(i), QAccessible::DescriptionChanged));
    // What is typed is spoken from the focused field; a field it changes beside (a URL's query
    // row) is read as it is when asked.
    if (s.tree.input_owner == i && n.about.value && o.about.value &&
        *o.about.value != *n.about.value) {
      // The shown text is compared, so a masked field gives bullets to the events and not what was
      // typed. The loops cut off the common start and end, which leaves one changed stretch: from
      // "abcd" to "abXd", p is 2 and e is 1, so "c" is replaced by "X" at 2.
      const QString a = shown_text(o.about), b = shown_text(n.about);
      qsizetype p = 0;
      while (p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
      // Subtracting p keeps the common end from overlapping the common start. From "aa" to "aaa",
      // p is 2 and e stays 0, which gives "a" inserted at 2.
      qsizetype e = 0;
      while (e < a.size() - p && e < b.size() - p && a[a.size() - 1 - e] == b[b.size() - 1 - e])
        ++e;
      const QString removed = a.mid(p, a.size() - p - e), added = b.mid(p, b.size() - p - e);
      const int at = static_cast<int>(p);
      if (!removed.isEmpty() && !added.isEmpty())
        send(QAccessibleTextUpdateEvent(s.iface(i), at, removed, added));
      else if (!added.isEmpty())
        send(QAccessibleTextInsertEvent(s.iface(i), at, added));
      else
        send(QAccessibleTextRemoveEvent(s.iface(i), at, removed));
      // The caret is assumed to follow the added text, so "X" put in at 2 leaves it at 3. The
      // caret step at the end then sends a move only if the handler has it elsewhere.
      s.caret_key = n.key;
      s.caret = at + static_cast<int>(added.size());
    }
    // A text without an input (the response body) tells its caret and selection as they move.
    if (s.tree.focused == i && !n.about.masked && n.about.text_selection &&
        o.about.text_selection != n.about.text_selection) {
      const auto [anchor, head] = *n.about.text_selection;
      send(QAccessibleTextCursorEvent(s.iface(i), utf16_offset(n.about, head)));
      // Also sent when a range shrinks to a bare caret, so that the reader learns the selection is
      // gone.
      if (anchor != head || (o.about.text_selection &&
                             o.about.text_selection->first != o.about.text_selection->second)) {
        const int a = utf16_offset(n.about, anchor), b = utf16_offset(n.about, head);
        send(QAccessibleTextSelectionEvent(s.iface(i), std::min(a, b), std::max(a, b)));
      }
    }
  }

  // Focus is compared by key, as the same element can have another number in the next tree.
  const auto focused_key = [](const AccessTree &t) -> std::optional<std::uint64_t> {
    if (!t.focused)
      return std::nullopt;
    return t.nodes[*t.focused].key;
  };
  // Focus that is lost without going to another element sends nothing.
  if (s.tree.focused && focused_key(before) != focused_key(s.tree)) {
    send(QAccessibleEvent(s.iface(*s.tree.focused), QAccessible::Focus));
  }

  // The caret of the focused field, when it moved without an edit.
  if (s.tree.input_owner) {
    const std::uint32_t i = *s.tree.input_owner;
    InputHandler *h = s.input_of(i);
    auto sel = h ? h->utf16_selection(true) : std::nullopt;
    if (sel && s.tree.nodes[i].about.value) {
      // As in cursorPosition, the caret is at the end that moves.
      const int caret = static_cast<int>(sel->reversed ? sel->range.start : sel->range.end);
      // A field that has just taken over the input only sets the starting point; its moves are
      // told from the next update on.
      const bool same = s.caret_key == s.tree.nodes[i].key;
      const bool moved = same && s.caret != caret;
      // Two different empty ranges are a mere caret move. Going from 3-3 to 4-4 sends the cursor
      // event alone, while going from 3-3 to 3-4 sends the selection event as well.
      const std::pair range{sel->range.start, sel->range.end};
      // Shift and the arrows grow or shrink the selection: told with the caret's move.
      const bool reselected =
          same && range != s.selection &&
          (range.first != range.second || s.selection.first != s.selection.second);
      // Set only after `same` was worked out from the key before.
      s.caret_key = s.tree.nodes[i].key;
      if (moved)
        send(QAccessibleTextCursorEvent(s.iface(i), caret));
      if (reselected)
        send(QAccessibleTextSelectionEvent(s.iface(i), static_cast<int>(range.first),
                                           static_cast<int>(range.second)));
      // Remembered even when no event was sent, so the next update compares with what holds now.
      s.caret = caret;
      s.selection = range;
    }
  }
}

} // namespace gui
