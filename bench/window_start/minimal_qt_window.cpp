// The anchor of the start-up benchmark: a plain Qt window of selvor's first size that says
// "first frame" on standard output once it has painted, and then waits to be ended.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class Window : public QRasterWindow {
protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(QRect(QPoint(), size()), QColor(30, 30, 30));
    if (!painted_) {
      painted_ = true;
      std::puts("first frame");
      std::fflush(stdout);
    }
  }

private:
  bool painted_ = false;
};

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  Window window;
  window.resize(1280, 800);
  window.show();
  return QGuiApplication::exec();
}
