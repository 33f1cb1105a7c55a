/*
 * Decides what happens when an exception escapes event handling. TQorvaApplication::notify catches
 * it and hands it to the crash reporter, which shows a critical box and ends the run unless the
 * user chooses to continue. ConfigureCrashReporter sets things up so only Close shows and the box
 * closes itself after one minute.
 */
#include "AppStartup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <memory>

#include "QtText.h"

namespace qorva {

void ConfigureCrashReporter(TCrashReportSettings& s) {
  s.AutoContinue = false;
  s.AutoRestart = 0;
  s.AutoClose = 1;
  s.ContinueBtnVisible = false;
  s.RestartBtnVisible = false;
  s.CloseBtnVisible = true;
  s.ShowBtnVisible = false;
  s.SendBtnVisible = false;
  s.MailViaMapi = false;
  s.MailViaMailto = false;
  s.GeneralShowSetting = ssSimpleBox;
}

std::unique_ptr<QMessageBox> MakeCrashBox(const QString& text, const TCrashReportSettings& s) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical,
                                           QGuiApplication::applicationDisplayName(), text,
                                           QMessageBox::NoButton, QApplication::activeWindow());
  if (s.ContinueBtnVisible) box->addButton("&Continue", QMessageBox::AcceptRole);
  // A box always has a way out: Close, when nothing else is offered.
  if (s.CloseBtnVisible || !s.ContinueBtnVisible)
    box->setEscapeButton(box->addButton("&Close", QMessageBox::RejectRole));
  return box;
}

bool ShowSimpleCrashBox(const QString& text, const TCrashReportSettings& s) {
  auto box = MakeCrashBox(text, s);
  // AutoClose counts minutes, so a value of 1 rejects the box after 60,000 ms, which counts as not
  // continuing.
  if (s.AutoClose > 0) QTimer::singleShot(s.AutoClose * 60 * 1000, box.get(), &QMessageBox::reject);
  box->exec();
  // Only a button with the accept role (Continue) returns true; Close, Escape and the timer all
  // give false.
  return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

void TCrashReporter::Report(const std::string& what) {
  ++reports;
  // A second error while the box is up (its own event loop runs handlers) ends the run.
  if (reporting_) {
    QCoreApplication::exit(1);
    return;
  }
  reporting_ = true;
  QString text = "An unexpected error occurred.";
  if (!what.empty()) text += "\n\n" + FromUtf8(what);
  // With AutoContinue false, the run ends unless the box returns true; ssNothing skips the box and
  // leaves AutoContinue alone to decide.
  bool carry_on = settings.AutoContinue;
  if (settings.GeneralShowSetting != ssNothing) {
    auto show = showBox ? showBox : ShowSimpleCrashBox;
    if (show(text, settings)) carry_on = true;
  }
  reporting_ = false;
  if (!carry_on) QCoreApplication::exit(1);
}

TQorvaApplication::TQorvaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQorvaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    crash_reporter_.Report(e.what());
  } catch (...) {
    crash_reporter_.Report({});  // not a std::exception: it has no message to add
  }
  return false;
}

}  // namespace qorva
