/*
 * Runs the application on Qt's event loop and gives it windows, the clipboard, dialogs and desktop
 * services. Work for the foreground executor reaches the loop through its `wake` hook, which
 * queues one drain; the drain runs what is ready and arms a single timer for the next deadline,
 * which leads back to a drain. The dialogs don't block: each returns a task at once, and the
 * dialog's signals finish it later.
 */
#include "gui/qt/qt_platform.h"

#include "gui/platform/asset_source.h"
#include "gui/qt/qt_renderer.h"
#include "gui/qt/qt_text_system.h"
#include "gui/qt/qt_window.h"
#include "gui/scene/image_data.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>

namespace gui {

struct QtPlatform::Impl {
  // True from the first wake until the drain it queued begins. Atomic, so that wakes from several
  // threads still queue a single drain.
  std::atomic<bool> wake_pending{false};
  QTimer timer;
};

// The Qt application must exist before Impl, whose timer depends on its event loop. The timer is
// single-shot because each drain works out the next deadline afresh, and precise because Qt's
// default type may be off by about 5%.
QtPlatform::QtPlatform() {
  ensure_qt_application();
  impl_ = std::make_unique<Impl>();
  impl_->timer.setSingleShot(true);
  impl_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] { drain(); });
  foreground_.wake = [this] { schedule_wake(); };
}

// The order matters: `wake` is cleared first because schedule_wake uses `impl_`, and the timer and
// text system go before the Qt application they depend on. The executors are members, so they are
// destroyed only after this body has run.
QtPlatform::~QtPlatform() {
  foreground_.wake = {};
  impl_.reset();
  text_.reset();
  shutdown_qt_application();
}

void QtPlatform::schedule_wake() {
  // `exchange` returns the old value, so of ten wakes before a drain only the first posts a call.
  if (impl_->wake_pending.exchange(true))
    return;
  // Queued even when called on the main thread, so that tasks run from the event loop and not
  // inside whatever code woke the executor.
  QMetaObject::invokeMethod(
      qApp, [this] { drain(); }, Qt::QueuedConnection);
}

void QtPlatform::drain() {
  // Cleared before the work runs: a wake raised by a running task then posts another drain.
  // Cleared afterwards, that wake would be lost.
  impl_->wake_pending = false;
  foreground_.run_ready();
  Instant when;
  if (foreground_.next_timer(when)) {
    // Rounded up: a timer due in less than a millisecond, rounded down to 0, fired at once
    // and found nothing due, and the loop spun until it was.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - clock_.now()).count();
    // Starting a running timer replaces its deadline, so one timer is enough. A deadline 3 ms past
    // gives -3, raised to 0, which fires on the next pass of the loop.
    impl_->timer.start(static_cast<int>(std::max<long long>(0, ms)));
  }
}

// Made on first use; the reference holds until the platform is destroyed.
TextSystem &QtPlatform::text_system() {
  if (!text_)
    text_ = std::make_unique<QtTextSystem>();
  return *text_;
}

void QtPlatform::set_asset_source(std::shared_ptr<const AssetSource> assets) {
  assets_ = std::move(assets);
}

std::expected<std::unique_ptr<PlatformWindow>, Error>
QtPlatform::open_window(const WindowOptions &options) {
  if (!QGuiApplication::primaryScreen())
    return std::unexpected(Error{"No display is available to open a window on."});
  // The window gets a bare pointer, null if no source was set; `assets_` keeps the ownership.
  return create_qt_window(options, assets_.get());
}

std::optional<Bounds> QtPlatform::primary_display_bounds() const {
  auto *s = QGuiApplication::primaryScreen();
  if (!s)
    return std::nullopt;
  // The whole screen, including space taken by panels, in Qt's device-independent pixels.
  QRect g = s->geometry();
  return Bounds{{static_cast<float>(g.x()), static_cast<float>(g.y())},
                {static_cast<float>(g.width()), static_cast<float>(g.height())}};
}

void QtPlatform::write_to_clipboard(const std::string &text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<ClipboardItem> QtPlatform::read_from_clipboard() const {
  const QMimeData *m = QGuiApplication::clipboard()->mimeData();
  if (!m)
    return std::nullopt;
  ClipboardItem item;
  if (m->hasText())
    item.texts.push_back(m->text().toStdString());
  // Only a clipboard with no formats at all counts as empty. One that holds just an image gives an
  // item without texts, so callers must not assume a first text.
  if (item.texts.empty() && m->formats().isEmpty())
    return std::nullopt;
  return item;
}

bool QtPlatform::open_url(const std::string &url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void QtPlatform::reveal_path(const std::string &path) {
  QString file = QUrl::fromLocalFile(QString::fromStdString(path)).toString();
  auto msg = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                            "/org/freedesktop/FileManager1",
                                            "org.freedesktop.FileManager1", "ShowItems");
  msg << QStringList{file} << QString();
  // Blocks the caller for up to two seconds. A timeout comes back as an error message too, and so
  // falls through to opening the folder.
  auto reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ErrorMessage)
    return;
  // No file manager on the bus: open the folder that holds it.
  QFileInfo info(QString::fromStdString(path));
  // A folder is opened itself, while for /tmp/a.txt it is /tmp.
  QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QProcess::startDetached("xdg-open", {dir});
}

void QtPlatform::beep() { QApplication::beep(); }

Task<std::optional<std::vector<std::string>>>
QtPlatform::prompt_for_paths(const PathPromptOptions &options) {
  auto state = std::make_shared<TaskState<std::optional<std::vector<std::string>>>>();
  auto completer = std::make_shared<Completer<std::optional<std::vector<std::string>>>>(state);
  // Not the process's working folder, which means nothing to the user.
  std::string start = options.directory;
  // The caller's folder comes first, then the one last chosen from, then the home folder.
  if (start.empty())
    start = last_prompt_folder_->empty() ? QDir::homePath().toStdString() : *last_prompt_folder_;
  auto *dialog = new QFileDialog(nullptr, QString::fromStdString(options.prompt),
                                 QString::fromStdString(start));
  // The dialog has no parent to own it, so it deletes itself once closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // `directories` wins over `multiple`: with both set, a single folder is chosen.
  dialog->setFileMode(options.directories ? QFileDialog::Directory
                      : options.multiple  ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
  if (!options.filters.empty()) {
    QStringList names;
    for (const auto &f : options.filters) {
      QStringList patterns;
      for (const auto &p : f.patterns)
        patterns << QString::fromStdString(p);
      // Qt reads the patterns from the parentheses, separated by spaces: "Images" with *.png and
      // *.jpg becomes "Images (*.png *.jpg)".
      names << QString::fromStdString(f.name) + " (" + patterns.join(' ') + ")";
    }
    names << "All Files (*)";
    dialog->setNameFilters(names);
  }
  // Shared by both handlers, so that a rejection after an answer doesn't finish the task again.
  // The handlers hold shared pointers rather than `this`, so they don't depend on the platform's
  // lifetime.
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::filesSelected,
                   [completer, answered, last = last_prompt_folder_](const QStringList &files) {
                     *answered = true;
                     // A chosen folder's parent, where its neighbours are.
                     if (!files.isEmpty())
                       *last = QFileInfo(files.front()).absolutePath().toStdString();
                     std::vector<std::string> out;
                     for (auto &f : files)
                       out.push_back(f.toStdString());
                     if (out.empty())
                       completer->finish(std::nullopt);
                     else
                       completer->finish(std::move(out));
                   });
  QObject::connect(dialog, &QFileDialog::rejected, [completer, answered] {
    if (!*answered) {
      *answered = true;
      completer->finish(std::nullopt);
    }
  });
  dialog->open();
  return Task<std::optional<std::vector<std::string>>>(state);
}

// Works like prompt_for_paths, but starts in the given folder as it stands and neither reads nor
// changes the remembered one. Cancelling gives no path.
Task<std::optional<std::string>> QtPlatform::prompt_for_new_path(const std::string &directory,
                                                                 const std::string &name) {
  auto state = std::make_shared<TaskState<std::optional<std::string>>>();
  auto completer = std::make_shared<Completer<std::optional<std::string>>>(state);
  auto *dialog = new QFileDialog(nullptr, QString(), QString::fromStdString(directory));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->selectFile(QString::fromStdString(name));
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::fileSelected, [completer, answered](const QString &f) {
    *answered = true;
    completer->finish(f.isEmpty() ? std::nullopt : std::optional(f.toStdString()));
  });
  QObject::connect(dialog, &QFileDialog::rejected, [completer, answered] {
    if (!*answered) {
      *answered = true;
      completer->finish(std::nullopt);
    }
  });
  dialog->open();
  return Task<std::optional<std::string>>(state);
}

// Decodes at most once per image, as qt_decode_image marks it; the renderer makes the same call
// when it draws an image not decoded beforehand.
void QtPlatform::decode(ImageData &image) { qt_decode_image(image); }

int QtPlatform::run(std::function<void()> on_launched) {
  // Queued, so it runs once the loop has started; the wake after it gets a drain for work posted
  // before then.
  if (on_launched)
    QMetaObject::invokeMethod(qApp, std::move(on_launched), Qt::QueuedConnection);
  schedule_wake();
  int status = QApplication::exec();
  // Started only after the loop has ended, and detached so that it outlives this process.
  if (!restart_path_.empty())
    QProcess::startDetached(QString::fromStdString(restart_path_), {});
  return status;
}

void QtPlatform::quit() { QCoreApplication::quit(); }

} // namespace gui
