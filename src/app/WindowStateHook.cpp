/*
 * A timer owned by the window polls until the report grid has rows and the window is visible, or
 * until the give-up time passes. It then saves a screenshot and a text description of the window,
 * and closes it. The description reads each grid cell's display text straight from the model.
 */
#include "WindowStateHook.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "AtomicOutput.h"
#include "QtText.h"
#include "ReportsGrid.h"
#include "fEncryptMain.h"

namespace qorva {
namespace {

constexpr int kPollMs = 200;
// The timer polls every 200 ms. After 120 seconds the state is written whatever has loaded, so a
// load that never finishes still closes the window.
constexpr qint64 kGiveUpMs = 120 * 1000;

void WriteWhole(const QString& path, const QByteArray& bytes) {
  TAtomicOutput out(ToUtf8(path), platform::FileAccess::Usual);
  out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  out.Commit();
}

void WriteState(TfmEncryptMain& window, const QString& path) {
  // The picture first: the text file's appearance tells the test that both are there.
  QPixmap picture;
  if (QScreen* screen = window.screen())
    picture = screen->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                 window.frameGeometry().width(), window.frameGeometry().height());
  // When the screen capture gives no picture, the widget renders itself instead, without the
  // window frame.
  if (picture.isNull()) picture = window.grab();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  WriteWhole(path + ".png", png);
  WriteWhole(path, DescribeMainWindow(window).toUtf8());
}

}  // namespace

QString DescribeMainWindow(const TfmEncryptMain& window) {
  QString text;
  auto line = [&text](const QString& name, const QString& value) {
    text += name + '\t' + value + '\n';
  };
  line("caption", window.windowTitle());
  line("source", window.lblSourceFileValue->text());
  line("creator", window.lblCreatorValue->text());
  line("version", window.lblVersionValue->text());
  line("contact", window.lblContactValue->text());
  const QAbstractItemModel* model = window.gridReports->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
      cells << model->index(row, column).data().toString();
    line("report", cells.join('\t'));
  }
  return text;
}

void WatchWindowStateHook(TfmEncryptMain& window) {
  const QString path = qEnvironmentVariable("QORVA_WINDOW_STATE_FILE");
  if (path.isEmpty()) return;
  // Parented to the window, so the timer is destroyed with it; the shared clock keeps the elapsed
  // time across every timeout.
  auto timer = new QTimer(&window);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, &window, [&window, timer, clock, path] {
    const bool loaded = window.gridReports->model()->rowCount() > 0;
    if (!(loaded && window.isVisible()) && clock->elapsed() < kGiveUpMs) return;
    // Stopped before writing, so the state is written and the window closed only once.
    timer->stop();
    WriteState(window, path);
    window.close();
  });
  timer->start(kPollMs);
}

}  // namespace qorva
