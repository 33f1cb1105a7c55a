/*
 * Tests the Qt message helper by answering its modal boxes automatically. A polling timer finds
 * the active modal message box, copies what it shows into a SeenBox and clicks the chosen button,
 * so the blocking call returns. Each test arms AnswerNextBox before the call that shows the box,
 * because that call does not return until the box closes. The tests cover the caption and icon for
 * each kind, carriage returns shown as newlines, detailed text, yes/no answers, the owner window
 * and UTF-8 decoding.
 */
#include "QtMessageHelper.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "AbsFormUnit.h"

namespace qorva {
namespace {

struct SeenBox {
  QString title, text, detailed;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QWidget* owner = nullptr;
  QList<QMessageBox::StandardButton> buttons;
};

// Waits for the next message box, notes what it shows and presses `press`.
void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  // The timer has no parent and frees itself with deleteLater once it finds a box. It must poll,
  // because the box is shown by a blocking call and the timer fires inside that box's event loop.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, &seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A tick that comes before the box is modal just waits for the next one.
    if (!box) return;
    timer->stop();
    timer->deleteLater();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.detailed = box->detailedText();
    seen.icon = box->icon();
    seen.owner = box->parentWidget();
    // standardButton maps each button back to its enum value, so the test can compare the set of
    // buttons.
    for (QAbstractButton* b : box->buttons()) seen.buttons << box->standardButton(b);
    box->button(press)->click();
  });
  timer->start();
}

TEST(QtMessageHelperTest, BoxKindsAndCaptions) {
  struct Case {
    MessageKind kind;
    QString title;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {MessageKind::Plain, QGuiApplication::applicationDisplayName(), QMessageBox::NoIcon},
      {MessageKind::Warning, "Warning", QMessageBox::Warning},
      {MessageKind::Information, "Information", QMessageBox::Information},
  };
  QtMessageHelper helper;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::Ok);
    // Each \r must come out as \n, so "\r\r" becomes the blank line "\n\n" in the expected text.
    helper.Show(c.kind, "Error in line 3.\r\rEmpty <b>Owner</b>.");
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.text, "Error in line 3.\n\nEmpty <b>Owner</b>.");
    EXPECT_EQ(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
  }
}

// The detail goes into the box's detailed text; its own text stays as given.
TEST(QtMessageHelperTest, DetailIsTheBoxsDetailedText) {
  QtMessageHelper helper;
  SeenBox seen;
  AnswerNextBox(seen, QMessageBox::Ok);
  // SetMessages routes the free ShowWarning function to this helper and returns the one it
  // replaced. That one is put back afterwards so later code sees it again.
  IMessageHelper* previous = SetMessages(&helper);
  ShowWarning("Error in line 2.\r\rInvalid number in CashAmount.\r\rCannot load file.",
              "CashAmount: columns 365-374 hold \"12,345.00 \".\rHint: a tab in column 3.");
  SetMessages(previous);
  EXPECT_EQ(seen.text, "Error in line 2.\n\nInvalid number in CashAmount.\n\nCannot load file.");
  EXPECT_EQ(seen.detailed,
            "CashAmount: columns 365-374 hold \"12,345.00 \".\nHint: a tab in column 3.");
  EXPECT_EQ(seen.title, "Warning");
}

TEST(QtMessageHelperTest, YesNoQuestion) {
  QtMessageHelper helper;
  for (auto [press, want] :
       {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
    SeenBox seen;
    AnswerNextBox(seen, press);
    EXPECT_EQ(helper.AskYesNo("Proceed anyway?"), want);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.text, "Proceed anyway?");
    // Only the count is checked, for the Yes and No buttons.
    EXPECT_EQ(seen.buttons.size(), 2);
  }
}

TEST(QtMessageHelperTest, BoxIsOwnedByTheModalWindowElseTheMainWindow) {
  QtMessageHelper helper;
  TAbsForm main_window;
  helper.SetMainWindow(&main_window);
  EXPECT_EQ(helper.OwnerWindow(), &main_window);

  TAbsForm detail(&main_window);
  SeenBox seen;
  // This runs inside detail.exec(), so detail is the active modal window when Show runs.
  // done(mrOk) then ends exec.
  QTimer::singleShot(0, &detail, [&] {
    AnswerNextBox(seen, QMessageBox::Ok);
    helper.Show(MessageKind::Warning, "inside");
    detail.done(mrOk);
  });
  detail.exec();
  EXPECT_EQ(seen.owner, &detail);
}

// Messages are UTF-8: nothing is guessed, so a stray byte shows as a replacement character
// rather than as some other character.
TEST(QtMessageHelperTest, MessagesAreUtf8) {
  EXPECT_EQ(QtMessageHelper::DisplayText("caf\xc3\xa9\r"), QString::fromUtf8("caf\xc3\xa9\n"));
  EXPECT_EQ(QtMessageHelper::DisplayText("caf\xe9"), QString::fromUtf8("caf\xef\xbf\xbd"));
}

}  // namespace
}  // namespace qorva
