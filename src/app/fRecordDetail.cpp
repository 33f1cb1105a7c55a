/*
 * Builds a fixed-size window that describes one report line from a TRecordDescription. It has a
 * heading with the line's record type and length, and a line naming the holder report above it. A
 * table lists the line's fields, with the faulty ones in bold red, and a list shows what the
 * checks found. Everything is filled once in the constructor from the description and nothing is
 * kept or refreshed afterwards. Showing the window centres it over its parent, and keys pressed
 * anywhere in it go through FormKeyDown.
 */
#include "fRecordDetail.h"

#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include "FormFonts.h"
#include "FormPlacement.h"
#include "KeyPreview.h"
#include "QtText.h"
#include "text_encoding.h"

namespace qorva {
namespace {

// Report text with its control characters as \xNN, as `qorva show` prints it.
QString Shown(std::string_view latin1) { return FromUtf8(TerminalTextFromLatin1(latin1)); }

// A one-character field shows a single column; a longer one shows its first and last, so first 10
// with length 3 reads "10-12".
QString Columns(const TColumn& c) {
  return c.length == 1 ? QString::number(c.first)
                       : QStringLiteral("%1-%2").arg(c.first).arg(c.first + c.length - 1);
}

// A Flag value reads "set" or "not set"; any other kind shows its text converted from UTF-8.
QString ValueText(const TDecodedValue& v) {
  if (v.kind == TDecodedValue::Flag)
    return v.set ? QStringLiteral("set") : QStringLiteral("not set");
  return FromUtf8(v.text);
}

}  // namespace

TfmRecordDetail::TfmRecordDetail(QWidget* AOwner, const TRecordDescription& d) : TAbsForm(AOwner) {
  setObjectName(QStringLiteral("fmRecordDetail"));
  setWindowTitle(QStringLiteral("Record at Line %1").arg(d.line));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(640, 560);

  lblRecord = new QLabel(this);
  lblRecord->setObjectName(QStringLiteral("lblRecord"));
  lblRecord->setFont(SansFont(13));
  lblRecord->setGeometry(11, 11, 618, 20);
  // A length of zero gets its own wording. Otherwise a null record name stands for a type
  // character that is not a record type of the format, and the type goes through Shown so a
  // control character appears escaped.
  if (d.length == 0)
    lblRecord->setText(
        QStringLiteral("Line %1: an empty line (skipped by the checks)").arg(d.line));
  else
    lblRecord->setText(QStringLiteral("Line %1: %2 (type \"%3\"), %4 characters")
                           .arg(d.line)
                           .arg(d.record ? QString::fromLatin1(d.record)
                                         : QStringLiteral("not a record type of the format"))
                           .arg(Shown(std::string(1, d.type)))
                           .arg(d.length));

  lblHolder = new QLabel(this);
  lblHolder->setObjectName(QStringLiteral("lblHolder"));
  lblHolder->setFont(SansFont(11));
  lblHolder->setGeometry(11, 33, 618, 18);
  // Only holder_id decides the wording, yet the set branch also dereferences format, so a
  // description with a holder id must carry a format too.
  lblHolder->setText(
      d.holder_id ? QStringLiteral("Holder report %1: %2 (%3 format)")
                        .arg(*d.holder_id)
                        .arg(Shown(d.holder_name), QString::fromLatin1(FormatName(*d.format)))
                  : QStringLiteral("No holder record above it: format unknown, its own fields "
                                   "left out"));

  lstFields = new QTreeWidget(this);
  lstFields->setObjectName(QStringLiteral("lstFields"));
  lstFields->setGeometry(11, 57, 618, 330);
  lstFields->setRootIsDecorated(false);
  lstFields->setUniformRowHeights(true);
  lstFields->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Columns"),
                              QStringLiteral("Text"), QStringLiteral("Value")});
  lstFields->header()->setFont(SansFont(11));
  lstFields->setColumnWidth(0, 150);
  lstFields->setColumnWidth(1, 70);
  lstFields->setColumnWidth(2, 280);
  lstFields->setAccessibleName(QStringLiteral("Fields of the record"));
  // A monospace copy of the list's font, used only for the Text column, so the characters of field
  // text line up.
  QFont text_font = lstFields->font();
  text_font.setFamily(QStringLiteral("monospace"));
  text_font.setStyleHint(QFont::TypeWriter);
  // One row per field, in the description's order; the quotes around the text make leading and
  // trailing spaces visible, and a field with no decoded value leaves Value empty.
  for (const TFieldDescription& f : d.fields) {
    auto* item = new QTreeWidgetItem({QString::fromLatin1(f.field.name), Columns(f.field.column),
                                      QLatin1Char('"') + Shown(f.text) + QLatin1Char('"'),
                                      f.value ? ValueText(*f.value) : QString()});
    item->setFont(2, text_font);
    item->setToolTip(2, item->text(2));  // a long field does not fit the column
    // The fault is stored as item data under kFaultyRole as well as shown by colour, so it can be
    // read back from the item without inspecting fonts.
    const bool faulty = d.Faulty(f.field.name);
    item->setData(0, kFaultyRole, faulty);
    if (faulty) {
      // Four columns, matching the four header labels set above.
      for (int c = 0; c < 4; ++c) {
        QFont font = item->font(c);
        font.setBold(true);
        item->setFont(c, font);
        item->setForeground(c, QBrush(Qt::red));
      }
      item->setToolTip(0, QStringLiteral("This field is at fault."));
    }
    lstFields->addTopLevelItem(item);
  }

  lblFindings = new QLabel(this);
  lblFindings->setObjectName(QStringLiteral("lblFindings"));
  lblFindings->setFont(SansFont(11));
  lblFindings->setGeometry(11, 395, 618, 16);
  lstFindings = new QTreeWidget(this);
  lstFindings->setObjectName(QStringLiteral("lstFindings"));
  lstFindings->setGeometry(11, 413, 618, 100);
  lstFindings->setRootIsDecorated(false);
  lstFindings->setHeaderLabels({QStringLiteral("Category"), QStringLiteral("Reason")});
  lstFindings->header()->setFont(SansFont(11));
  lstFindings->setColumnWidth(0, 230);
  lstFindings->setAccessibleName(QStringLiteral("What the checks found"));
  // A line error is listed first, above the findings. The label below picks its wording in the
  // same order: error first, then no findings, then findings.
  if (d.error)
    lstFindings->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("Line error"), Shown(d.error->reason)}));
  for (const TLineFinding& f : d.findings)
    lstFindings->addTopLevelItem(
        new QTreeWidgetItem({FromReportText(f.category), Shown(f.reason)}));
  lblFindings->setText(d.error              ? QStringLiteral("The file is rejected at this line:")
                       : d.findings.empty() ? QStringLiteral("No check penalises this line.")
                                            : QStringLiteral("Penalized by:"));

  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setGeometry(539, 524, 90, 25);
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

  // Keys pressed anywhere in the window are routed to FormKeyDown.
  InstallKeyPreview(this,
                    [this](QKeyEvent* k) { return FormKeyDown(this, k->key(), k->modifiers()); });
}

void TfmRecordDetail::showEvent(QShowEvent* e) {
  // Only a show the program asks for re-centres the window; a spontaneous one, coming from the
  // window system, leaves it where it is.
  if (!e->spontaneous()) FormShow(this);
  TAbsForm::showEvent(e);
}

void TfmRecordDetail::FormShow(QObject*) { CentreOver(this, parentWidget()); }

bool TfmRecordDetail::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers) {
  // The modifiers are ignored; the key alone is handed to the shared handler for detail windows.
  return DetailFormKeyDown(this, Key, true);
}

}  // namespace qorva
