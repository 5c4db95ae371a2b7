#include "gui/qt/qt_window.h"

#include "gui/qt/qt_access.h"
#include "gui/qt/qt_keys.h"
#include "gui/qt/qt_renderer.h"
#include "gui/scene/scene.h"
#include "gui/text/utf.h"
#include "gui/window/input_handler.h"
#include "gui/window/wheel_lines.h"

#include <QAccessible>
#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <optional>

namespace gui {

namespace {

MouseButton to_button(Qt::MouseButton b) {
  switch (b) {
  case Qt::RightButton:
    return MouseButton::right;
  case Qt::MiddleButton:
    return MouseButton::middle;
  case Qt::BackButton:
    return MouseButton::back;
  case Qt::ForwardButton:
    return MouseButton::forward;
  default:
    return MouseButton::left;
  }
}

Qt::CursorShape to_shape(CursorStyle c) {
  switch (c) {
  case CursorStyle::arrow:
    return Qt::ArrowCursor;
  case CursorStyle::pointing_hand:
    return Qt::PointingHandCursor;
  case CursorStyle::ibeam:
    return Qt::IBeamCursor;
  case CursorStyle::row_resize:
    return Qt::SplitVCursor;
  case CursorStyle::column_resize:
    return Qt::SplitHCursor;
  case CursorStyle::resize_left:
  case CursorStyle::resize_right:
    return Qt::SizeHorCursor;
  case CursorStyle::resize_up:
  case CursorStyle::resize_down:
    return Qt::SizeVerCursor;
  case CursorStyle::resize_up_left:
  case CursorStyle::resize_down_right:
    return Qt::SizeFDiagCursor;
  case CursorStyle::resize_up_right:
  case CursorStyle::resize_down_left:
    return Qt::SizeBDiagCursor;
  case CursorStyle::not_allowed:
    return Qt::ForbiddenCursor;
  }
  return Qt::ArrowCursor;
}

Qt::Edges to_edges(ResizeEdge e) {
  switch (e) {
  case ResizeEdge::top:
    return Qt::TopEdge;
  case ResizeEdge::bottom:
    return Qt::BottomEdge;
  case ResizeEdge::left:
    return Qt::LeftEdge;
  case ResizeEdge::right:
    return Qt::RightEdge;
  case ResizeEdge::top_left:
    return Qt::TopEdge | Qt::LeftEdge;
  case ResizeEdge::top_right:
    return Qt::TopEdge | Qt::RightEdge;
  case ResizeEdge::bottom_left:
    return Qt::BottomEdge | Qt::LeftEdge;
  case ResizeEdge::bottom_right:
    return Qt::BottomEdge | Qt::RightEdge;
  }
  return Qt::TopEdge;
}

std::string utf8(const QString &s) { return s.toStdString(); }

class SurfaceWindow final : public QWindow {
public:
  PlatformWindowCallbacks callbacks;
  QBackingStore store{this};
  QtRenderer renderer;
  bool translucent = false;
  bool closing_allowed = false;
  // The scene the backing store holds, and at what size; none when it holds no whole frame.
  std::optional<Scene> drawn;
  QSize drawn_size;
  // When the last frame began, and whether a frame waits for the display's next refresh.
  std::chrono::steady_clock::time_point frame_began;
  bool frame_waiting = false;

  // One refresh of the screen the window is on (60 Hz when it does not say).
  std::chrono::steady_clock::duration refresh_interval() const {
    const QScreen *s = screen();
    const double hz = s && s->refreshRate() >= 20 ? s->refreshRate() : 60.0;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / hz));
  }

  // A frame at most once a refresh: Qt's update request on X11 comes after 5 ms, and an
  // animation drew 200 frames a second, four in five of them never shown, taking the
  // processors from the work the animation waits on (a folder being read).
  void request_frame() {
    if (frame_waiting)
      return;
    const auto now = std::chrono::steady_clock::now();
    const auto due = frame_began + refresh_interval();
    if (now >= due) {
      requestUpdate();
      return;
    }
    frame_waiting = true;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    QTimer::singleShot(wait, Qt::PreciseTimer, this, [this] {
      frame_waiting = false;
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    });
  }

  bool event(QEvent *e) override {
    switch (e->type()) {
    case QEvent::UpdateRequest:
      frame_began = std::chrono::steady_clock::now();
      if (callbacks.frame)
        callbacks.frame();
      return true;
    case QEvent::Close:
      if (!closing_allowed && callbacks.should_close && !callbacks.should_close()) {
        e->ignore();
        return true;
      }
      if (callbacks.closed)
        callbacks.closed();
      return QWindow::event(e);
    case QEvent::InputMethod:
      on_input_method(static_cast<QInputMethodEvent *>(e));
      return true;
    case QEvent::InputMethodQuery: {
      // The window is its own focus object: answer from the focused input.
      auto *q = static_cast<QInputMethodQueryEvent *>(e);
      for (int bit = 0; bit < 31; ++bit) {
        auto query = static_cast<Qt::InputMethodQuery>(1 << bit);
        if (q->queries() & query)
          q->setValue(query, input_method_query(query));
      }
      q->accept();
      return true;
    }
    case QEvent::Leave:
      send(MouseExitEvent{});
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (callbacks.active_changed)
        callbacks.active_changed(e->type() == QEvent::FocusIn);
      break;
    default:
      break;
    }
    return QWindow::event(e);
  }

  bool send(const PlatformInput &in) { return callbacks.input && callbacks.input(in); }

  // A plain QWindow gives readers nothing: its elements come from the installed factory.
  QAccessibleInterface *accessibleRoot() const override {
    return QAccessible::queryAccessibleInterface(const_cast<SurfaceWindow *>(this));
  }

  void exposeEvent(QExposeEvent *) override {
    // What the screen showed may be gone: the next frame draws all of it. It is drawn on the
    // loop's next turn, as Qt's own painting windows draw at once: an update request waits for a
    // timer first (5 ms on X11), and the first frame waited with it.
    drawn.reset();
    if (isExposed())
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
  }
  void resizeEvent(QResizeEvent *) override {
    drawn.reset();
    store.resize(size());
    if (callbacks.resized)
      callbacks.resized();
  }
  void mousePressEvent(QMouseEvent *e) override {
    // Clicks are counted by the window from press times, so that all platforms agree.
    send(MouseDownEvent{
        to_button(e->button()),
        {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
        qt_modifiers(e->modifiers()),
        0});
  }
  void mouseDoubleClickEvent(QMouseEvent *e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent *e) override {
    send(
        MouseUpEvent{to_button(e->button()),
                     {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
                     qt_modifiers(e->modifiers()),
                     1});
  }
  void mouseMoveEvent(QMouseEvent *e) override {
    std::optional<MouseButton> held;
    if (e->buttons() & Qt::LeftButton)
      held = MouseButton::left;
    else if (e->buttons() & Qt::RightButton)
      held = MouseButton::right;
    send(MouseMoveEvent{
        {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
        held,
        qt_modifiers(e->modifiers())});
  }
  void wheelEvent(QWheelEvent *e) override {
    // Pixel deltas when the device gives them; a wheel notch is 120 units for 3 lines, each
    // line the height of the window's text style (its base style while events are handled).
    Point d{static_cast<float>(e->pixelDelta().x()), static_cast<float>(e->pixelDelta().y())};
    if (e->pixelDelta().isNull())
      d = wheel_lines_to_pixels({static_cast<float>(e->angleDelta().x() / 40.0),
                                 static_cast<float>(e->angleDelta().y() / 40.0)});
    send(ScrollWheelEvent{
        {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
        d,
        qt_modifiers(e->modifiers())});
  }
  void keyPressEvent(QKeyEvent *e) override {
    std::string text = utf8(e->text());
    auto name = qt_key_name(e->key(), text);
    if (!name)
      return;
    Keystroke k;
    k.modifiers = qt_modifiers(e->modifiers());
    k.key = *name;
    if (e->key() == Qt::Key_Backtab)
      k.modifiers.shift = true;
    // Control characters are not text.
    bool printable =
        !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
    if (printable && !k.modifiers.control)
      k.key_char = text;
    send(KeyDownEvent{k, e->isAutoRepeat()});
  }
  void on_input_method(QInputMethodEvent *e) {
    InputHandler *h = callbacks.input_handler ? callbacks.input_handler() : nullptr;
    if (!h)
      return;
    if (!e->commitString().isEmpty()) {
      std::optional<Utf16Range> replace;
      if (e->replacementLength() > 0) {
        auto sel = h->utf16_selection(false);
        size_t at = sel ? sel->range.start : 0;
        size_t start = static_cast<size_t>(
            std::max<qsizetype>(0, static_cast<qsizetype>(at) + e->replacementStart()));
        replace = Utf16Range{start, start + static_cast<size_t>(e->replacementLength())};
      }
      h->commit_text(replace, utf8(e->commitString()));
    }
    if (!e->preeditString().isEmpty()) {
      std::optional<Utf16Range> selected;
      for (auto &a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor)
          selected = Utf16Range{static_cast<size_t>(a.start), static_cast<size_t>(a.start)};
      h->compose_text(std::nullopt, utf8(e->preeditString()), selected);
    } else if (e->commitString().isEmpty() && h->utf16_marked_range()) {
      h->end_composition();
    }
    requestUpdate();
  }
  QVariant input_method_query(Qt::InputMethodQuery q) const {
    InputHandler *h = callbacks.input_handler ? callbacks.input_handler() : nullptr;
    if (!h)
      return q == Qt::ImEnabled ? QVariant(false) : QVariant();
    auto sel = h->utf16_selection(false);
    switch (q) {
    case Qt::ImEnabled:
      return h->accepts_text();
    case Qt::ImCursorRectangle: {
      if (sel)
        if (auto b = h->utf16_range_bounds(sel->range))
          return QRectF(b->origin.x, b->origin.y, b->size.width, b->size.height);
      return QRectF();
    }
    case Qt::ImSurroundingText: {
      Utf16Range adjusted;
      return QString::fromStdString(
          h->text_in_utf16_range({0, h->utf16_length()}, adjusted).value_or(""));
    }
    case Qt::ImCursorPosition:
      return sel ? static_cast<int>(sel->reversed ? sel->range.start : sel->range.end) : 0;
    case Qt::ImAnchorPosition:
      return sel ? static_cast<int>(sel->reversed ? sel->range.end : sel->range.start) : 0;
    case Qt::ImCurrentSelection: {
      if (!sel)
        return QString();
      Utf16Range adjusted;
      return QString::fromStdString(h->text_in_utf16_range(sel->range, adjusted).value_or(""));
    }
    case Qt::ImHints: {
      int hints = Qt::ImhMultiLine;
      if (h->is_sensitive())
        hints |= Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
      return hints;
    }
    default:
      return QVariant();
    }
  }
};

class QtWindow final : public PlatformWindow {
public:
  QtWindow(const WindowOptions &o, const AssetSource *assets) {
    w_.renderer.set_assets(assets);
    Qt::WindowFlags flags = Qt::Window;
    if (o.client_decorations)
      flags |= Qt::FramelessWindowHint;
    if (o.always_on_top)
      flags |= Qt::WindowStaysOnTopHint;
    w_.setFlags(flags);
    w_.setTitle(QString::fromStdString(o.title));
    // The application identity: the Wayland app_id and the X11 WM_CLASS.
    if (!o.app_id.empty()) {
      QGuiApplication::setApplicationName(QString::fromStdString(o.app_id));
      QGuiApplication::setDesktopFileName(QString::fromStdString(o.app_id));
    }
    if (o.min_size)
      w_.setMinimumSize(
          QSize(static_cast<int>(o.min_size->width), static_cast<int>(o.min_size->height)));
    Size size = o.bounds ? o.bounds->size : o.size;
    w_.resize(static_cast<int>(size.width), static_cast<int>(size.height));
    if (o.bounds) {
      w_.setPosition(static_cast<int>(o.bounds->origin.x), static_cast<int>(o.bounds->origin.y));
    } else if (auto *screen = QGuiApplication::primaryScreen()) {
      QRect g = screen->availableGeometry();
      w_.setPosition(g.x() + (g.width() - static_cast<int>(size.width)) / 2,
                     g.y() + (g.height() - static_cast<int>(size.height)) / 2);
    }
    set_background(o.background);
    w_.store.resize(w_.size());
    // A reader that starts listening gets a tree at once: the next frame describes it.
    QtAccess::on_active_changed(w_, [this](bool) { w_.request_frame(); });
    w_.show();
  }
  ~QtWindow() override {
    w_.callbacks = {};
    w_.closing_allowed = true;
  }

  void set_callbacks(PlatformWindowCallbacks cb) override { w_.callbacks = std::move(cb); }
  Size content_size() const override {
    return {static_cast<float>(w_.width()), static_cast<float>(w_.height())};
  }
  float scale_factor() const override { return static_cast<float>(w_.devicePixelRatio()); }
  bool is_active() const override { return w_.isActive(); }
  bool is_maximized() const override { return w_.windowStates() & Qt::WindowMaximized; }
  bool is_fullscreen() const override { return w_.windowStates() & Qt::WindowFullScreen; }
  Decorations decorations() const override {
    return (w_.flags() & Qt::FramelessWindowHint) ? Decorations::client : Decorations::server;
  }
  Tiling tiling() const override {
    return is_maximized() || is_fullscreen() ? Tiling::all() : Tiling{};
  }
  bool is_transparent() const override { return w_.translucent; }
  void set_title(const std::string &t) override { w_.setTitle(QString::fromStdString(t)); }
  void set_background(WindowBackground b) override {
    // Transparency needs a compositor; blurred and mica backdrops are drawn opaque.
    w_.translucent = b == WindowBackground::transparent && w_.format().hasAlpha();
  }
  void set_client_inset(float) override {}
  void set_cursor(CursorStyle c) override {
    if (c != cursor_) {
      cursor_ = c;
      w_.setCursor(QCursor(to_shape(c)));
    }
  }
  void request_frame() override { w_.request_frame(); }
  void present(const Scene &scene) override {
    if (!w_.isExposed()) {
      w_.drawn.reset();
      return;
    }
    // Only where this scene differs from the one on the screen is drawn again: the backing store
    // keeps the rest. After a resize or an expose all of it is.
    if (w_.drawn_size != w_.size())
      w_.drawn.reset();
    const QRegion region = changed_region(w_.drawn, scene, w_.size(), w_.devicePixelRatio());
    const auto top = drawn_on_top(w_.drawn, scene, w_.devicePixelRatio());
    w_.drawn = scene;
    w_.drawn_size = w_.size();
    if (region.isEmpty())
      return;
    w_.store.beginPaint(region);
    {
      QPaintDevice *device = w_.store.paintDevice();
      QPainter p(device);
      // Some stores clear what they are to paint: the view is drawn again there. An opaque
      // window's pixels are all opaque, so one left clear says so.
      bool kept = false;
      if (top && !w_.translucent && device->devType() == QInternal::Image) {
        const QPoint at = region.begin()->topLeft() * w_.devicePixelRatio();
        const auto *image = static_cast<const QImage *>(device);
        kept = image->rect().contains(at) && qAlpha(image->pixel(at)) == 255;
      }
      if (kept)
        w_.renderer.render_on_top(p, region, scene, *top);
      else
        w_.renderer.render_region(p, region, scene,
                                  w_.translucent ? QColor(Qt::transparent) : QColor(Qt::white));
    }
    w_.store.endPaint();
    w_.store.flush(region);
  }
  void minimize() override { w_.showMinimized(); }
  void toggle_maximized() override { is_maximized() ? w_.showNormal() : w_.showMaximized(); }
  void toggle_fullscreen() override { is_fullscreen() ? w_.showNormal() : w_.showFullScreen(); }
  void start_move() override { w_.startSystemMove(); }
  void start_resize(ResizeEdge e) override { w_.startSystemResize(to_edges(e)); }
  void request_size(Size s) override {
    QRect g(w_.position(), QSize(static_cast<int>(s.width), static_cast<int>(s.height)));
    // A window grown past the screen's edge moves back onto it, as a window manager would:
    // what lies off the screen is never shown.
    if (QScreen *screen = w_.screen()) {
      const QRect room = screen->availableGeometry();
      g.moveRight(std::min(g.right(), room.right()));
      g.moveBottom(std::min(g.bottom(), room.bottom()));
      g.moveLeft(std::max(g.left(), room.left()));
      g.moveTop(std::max(g.top(), room.top()));
    }
    w_.setGeometry(g);
  }
  void close() override { w_.close(); }
  bool capture_to_png(const std::string &path) override {
    QScreen *screen = w_.screen();
    if (!screen)
      return false;
    QPixmap shot = screen->grabWindow(w_.winId());
    return !shot.isNull() && shot.save(QString::fromStdString(path), "PNG");
  }
  bool accessibility_active() const override { return QtAccess::active(); }
  void accessibility_changed(const AccessTree &tree) override { access_.update(tree); }
  void invalidate_input_handler() override {
    if (auto *im = QGuiApplication::inputMethod())
      im->update(Qt::ImQueryAll);
  }

  SurfaceWindow w_;
  CursorStyle cursor_ = CursorStyle::arrow;
  QtAccess access_{w_, w_.callbacks};
};

} // namespace

std::unique_ptr<PlatformWindow> create_qt_window(const WindowOptions &options,
                                                 const AssetSource *assets) {
  return std::make_unique<QtWindow>(options, assets);
}

} // namespace gui
