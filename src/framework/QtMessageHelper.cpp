/*
 * Shows modal message and yes/no boxes over the window the user is working in. Each call builds a
 * QMessageBox on the stack, parents it to OwnerWindow(), fills it with plain text from DisplayText
 * and blocks in exec() until the box closes. Show passes an empty detail to ShowDetailed.
 */
#include "QtMessageHelper.h"

#include <QApplication>
#include <QMessageBox>

#include "QtText.h"

namespace qorva {

QWidget* QtMessageHelper::OwnerWindow() const {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  // main_window_ is a QPointer, so this yields null if that window was never set or has been
  // destroyed, and the box then opens without a parent.
  return main_window_.data();
}

QString QtMessageHelper::DisplayText(const std::string& text) {
  return FromUtf8(MessageAsLines(text));
}

void QtMessageHelper::Show(MessageKind kind, const std::string& text) {
  ShowDetailed(kind, text, {});
}

void QtMessageHelper::ShowDetailed(MessageKind kind, const std::string& text,
                                   const std::string& detail) {
  QMessageBox box(OwnerWindow());
  switch (kind) {
    case MessageKind::Plain:
      box.setIcon(QMessageBox::NoIcon);
      box.setWindowTitle(QGuiApplication::applicationDisplayName());
      break;
    case MessageKind::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(QString::fromLatin1(kWarningCaption));
      break;
    case MessageKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(QString::fromLatin1(kInformationCaption));
      break;
  }
  // Messages quote file contents; never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(text));
  // An empty detail leaves the detailed text unset, so the box gets no details button.
  if (!detail.empty()) box.setDetailedText(DisplayText(detail));
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool QtMessageHelper::AskYesNo(const std::string& text) {
  QMessageBox box(OwnerWindow());
  box.setIcon(QMessageBox::Question);
  box.setWindowTitle(QString::fromLatin1(kQuestionCaption));
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(text));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape counts as No, so only a Yes click, or Enter on the default, makes the result true.
  box.setEscapeButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace qorva
