/*
 * Shows how one holder report was scored: the holder's name, a grid of score rows by category, and
 * below it the penalised records of the category in the grid's current row. Moving the grid's
 * current row, or setting the records module, rebuilds that list through ShowCategoryRecords. That
 * method also stores the holder id and category index that saving and opening records reuse. The
 * records of the category can be saved as CSV. One record can be opened in a TfmRecordDetail
 * window built by reading its line again from the loaded file, and only the last such window is
 * tracked.
 */
#include "fReportScore.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <algorithm>
#include <sstream>

#include "AppModules.h"
#include "AtomicOutput.h"
#include "DBGrid.h"
#include "FormFonts.h"
#include "FormPlacement.h"
#include "KeyPreview.h"
#include "QtText.h"
#include "RecordDescription.h"
#include "dEncryptor.h"
#include "fRecordDetail.h"
#include "w_dialog.h"

namespace qorva {

TfmReportScore* fmReportScore = nullptr;

namespace {

// The window grows below the grid to hold the records list.
constexpr int kRecordsHeight = 186;

}  // namespace

TfmReportScore::TfmReportScore(QWidget* AOwner, TDataSource* reports, TDataSource* scores)
    : TAbsForm(AOwner), module_(DataModule()) {
  if (!reports) reports = ReportsSource();
  if (!scores) scores = ScoreSource();
  scores_ = scores;
  setObjectName(QStringLiteral("fmReportScore"));
  setWindowTitle(QStringLiteral("Holder Report Score"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // 383 holds the name and grid; kRecordsHeight adds the records label, list and save button
  // below. The button's bottom edge at 560 fits within 569.
  setFixedSize(575, 383 + kRecordsHeight);

  lblHolderName = new QLabel(QStringLiteral("Holder:"), this);
  lblHolderName->setObjectName(QStringLiteral("lblHolderName"));
  lblHolderName->setFont(SansFont(15));
  lblHolderName->move(26, 25);
  lblHolderName->adjustSize();

  DBTextHolderName = new TDBText(this, QStringLiteral("DBTextHolderName"), reports, "HolderName");
  DBTextHolderName->setFont(SansFont(15));
  DBTextHolderName->setGeometry(76, 25, 409, 19);
  KeepGapAfter(lblHolderName, DBTextHolderName, kHolderGap);

  DBGrid1 =
      new TDBGrid(this, QStringLiteral("DBGrid1"), scores,
                  {{"Category", QStringLiteral("Category"), 193, Qt::AlignLeft},
                   {"RecordsEvaluated", QStringLiteral("Recs. Evaluated"), 84, Qt::AlignHCenter},
                   {"RecordsPenalized", QStringLiteral("Recs. Penalized"), 84, Qt::AlignRight},
                   {"MaxPenalty", QStringLiteral("Max. Penalty"), -1, Qt::AlignLeft},
                   {"PenaltyAssessed", QStringLiteral("Penalty Assessed"), -1, Qt::AlignLeft}});
  DBGrid1->setGeometry(11, 54, 550, 299);
  DBGrid1->setAccessibleName(QStringLiteral("Score by category"));

  lblRecords = new QLabel(this);
  lblRecords->setObjectName(QStringLiteral("lblRecords"));
  lblRecords->setFont(SansFont(11));
  lblRecords->setGeometry(11, 361, 550, 16);
  lstRecords = new QTreeWidget(this);
  lstRecords->setObjectName(QStringLiteral("lstRecords"));
  lstRecords->setGeometry(11, 379, 550, 150);
  lstRecords->setRootIsDecorated(false);
  lstRecords->setUniformRowHeights(true);
  // Several rows can be selected, but saving always writes the whole category, whatever is
  // selected.
  lstRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstRecords->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Reason")});
  lstRecords->header()->setFont(SansFont(11));
  lstRecords->setColumnWidth(0, 70);
  lstRecords->setAccessibleName(QStringLiteral("Penalized records"));
  btnSaveRecords = new QPushButton(QStringLiteral("&Save as CSV..."), this);
  btnSaveRecords->setObjectName(QStringLiteral("btnSaveRecords"));
  btnSaveRecords->setGeometry(451, 535, 110, 25);
  // Not auto-default, so the button does not become the default that Enter presses.
  btnSaveRecords->setAutoDefault(false);
  connect(btnSaveRecords, &QPushButton::clicked, this, [this] { SaveRecordsClick(); });
  // Double-click or Enter on a record shows it field by field.
  connect(lstRecords, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Row i of the list is records[i]: ShowCategoryRecords fills the list from this same vector
    // for the stored holder and category, in order. The bounds check covers an item not found in
    // the list (index -1).
    if (!module_) return;
    const int index = lstRecords->indexOfTopLevelItem(item);
    const std::vector<TPenalisedRecord>& records = module_->PenalisedRecords(holder_id_, category_);
    if (index >= 0 && static_cast<std::size_t>(index) < records.size())
      OpenRecordWindow(records[static_cast<std::size_t>(index)]);
  });
  // Each change of the grid's current row rebuilds the list for the new category.
  connect(DBGrid1->Model(), &TDataSetModel::currentRowChanged, this,
          [this] { ShowCategoryRecords(); });
  // Returns nothing when the dialog is cancelled or no file is picked; setDefaultSuffix adds .csv
  // to a name typed without a suffix.
  ChooseCsvFile = [this](const QString& suggested) -> std::optional<QString> {
    QFileDialog dialog(this, QStringLiteral("Save Penalized Records"), suggested,
                       QStringLiteral("CSV Files (*.csv);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    SizeFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  };
  // Fills the list for the grid's row at construction; later moves come through currentRowChanged.
  ShowCategoryRecords();

  // Key preview: Esc and F1 work while the grid has the focus too.
  InstallKeyPreview(this,
                    [this](QKeyEvent* k) { return FormKeyDown(this, k->key(), k->modifiers()); });
}

void TfmReportScore::showEvent(QShowEvent* e) {
  // Only a show the program asks for re-centres the window; a spontaneous one, from the window
  // system, leaves it in place.
  if (!e->spontaneous()) FormShow(this);
  TAbsForm::showEvent(e);
}

// Centres over the main window, not over the parent passed in.
void TfmReportScore::FormShow(QObject*) { CentreOver(this, MainWindowWidget()); }

void TfmReportScore::SetRecordsModule(const TdmEncryptor* module) {
  module_ = module;
  // Refreshes at once, since the records listed come from the module.
  ShowCategoryRecords();
}

void TfmReportScore::ShowCategoryRecords() {
  // Clears and resets first, so every early return leaves category_ at -1, and saving and opening
  // then do nothing.
  lstRecords->clear();
  holder_id_ = 0;
  category_ = -1;
  const TClientDataSet* ds = scores_ ? scores_->DataSet() : nullptr;
  // A missing or inactive data set gives row -1. That case, or having no module, leaves the list
  // empty and saving off.
  const int row = ds && ds->Active() ? ds->CurrentRow() : -1;
  if (row < 0 || !module_) {
    lblRecords->setText(QStringLiteral("Penalized records: choose a category above."));
    btnSaveRecords->setEnabled(false);
    return;
  }
  const std::string category = ds->FieldByName("CATEGORY")->AsStringAt(row);
  holder_id_ = ds->FieldByName("HOLDER_ID")->AsIntegerAt(row);
  category_ = ScoreCategoryOf(category);
  // The grid's count of penalised records, compared below with how many the module kept.
  const std::int64_t penalised = ds->FieldByName("RECORDSPENALIZED")->AsIntegerAt(row);
  const std::vector<TPenalisedRecord>& records = module_->PenalisedRecords(holder_id_, category_);

  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(records.size()));
  for (const TPenalisedRecord& r : records) {
    auto* item = new QTreeWidgetItem({QString::number(r.Line), FromReportText(r.Reason)});
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    items << item;
  }
  lstRecords->addTopLevelItems(items);

  // A fixed US English locale gives comma separators whatever the system locale is: 1000 kept of
  // 2500 reads "(the first 1,000 of 2,500)".
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  QString text = QStringLiteral("Penalized records, ") + FromReportText(category);
  // Only the first records of a category are kept; the count above stays exact.
  if (penalised > static_cast<std::int64_t>(records.size()))
    text += QStringLiteral(" (the first %1 of %2)")
                .arg(us.toString(static_cast<qlonglong>(records.size())),
                     us.toString(static_cast<qlonglong>(penalised)));
  lblRecords->setText(text + QLatin1Char(':'));
  // Saving is enabled only when the category has kept records.
  btnSaveRecords->setEnabled(!records.empty());
}

void TfmReportScore::SaveRecordsCsv(const QString& path) const {
  // Without a module or a chosen category nothing is written. The CSV is built whole in memory,
  // then written, and Commit comes last; an Error from either step reaches the caller.
  if (!module_ || category_ < 0) return;
  std::ostringstream csv;
  module_->WritePenalisedRecordsCsv(csv, holder_id_, category_);
  const std::string bytes = csv.str();
  TAtomicOutput out(ToUtf8(path), platform::FileAccess::Usual);
  out.Write(bytes.data(), bytes.size());
  out.Commit();
}

void TfmReportScore::SaveRecordsClick() {
  if (category_ < 0 || !ChooseCsvFile) return;
  // Holder 4 with category index 2 suggests penalized-records-4-3.csv.
  const QString suggested =
      QStringLiteral("penalized-records-%1-%2.csv").arg(holder_id_).arg(category_ + 1);
  const std::optional<QString> path = ChooseCsvFile(suggested);
  if (!path) return;
  try {
    SaveRecordsCsv(*path);
  } catch (const Error& e) {
    ShowWarning(ToUtf8("The records could not be saved to\r\r" + *path + "\r"), FailureDetail(e));
  }
}

TfmRecordDetail* TfmReportScore::RecordWindow() const { return record_window_; }

void TfmReportScore::OpenRecordWindow(const TPenalisedRecord& penalised) {
  // An empty LoadedFile means the report came from a stream, so there is no file to read the line
  // from again.
  if (!module_ || module_->LoadedFile().empty()) {
    ShowWarning(
        "The record cannot be shown: the report was read from a stream, which can be "
        "read only once.");
    return;
  }
  TRecordDescription record;
  try {
    // Read again from the file: the load keeps no lines.
    record = DescribeReportLine(module_->LoadedFile(), penalised.Line);
  } catch (const std::exception& e) {
    // Any std::exception from reading the line is shown with its what() text, and no window opens.
    ShowWarning("The record cannot be shown.\r\r" + std::string(e.what()));
    return;
  }
  // The file changed since it was loaded: its line would not be the record listed.
  const bool same =
      std::any_of(record.findings.begin(), record.findings.end(),
                  [&](const TLineFinding& f) { return f.reason == penalised.Reason; });
  // The reread line counts as the listed record only when one of its findings has exactly the
  // listed reason; a line with no findings never matches.
  if (!same) {
    ShowWarning("The record cannot be shown: the file has changed since it was loaded.\r\r" +
                module_->LoadedFile() + "\r\rLoad it again.");
    return;
  }
  // One record window at a time. The previous one closes and, with WA_DeleteOnClose, deletes
  // itself; record_window_ is a QPointer, so it reads null once the window is gone.
  if (record_window_) record_window_->close();
  record_window_ = new TfmRecordDetail(this, record);
  record_window_->setAttribute(Qt::WA_DeleteOnClose);
  record_window_->show();
}

bool TfmReportScore::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers) {
  // The modifiers are ignored; the key alone goes to the shared handler for detail windows.
  return DetailFormKeyDown(this, Key, true);
}

}  // namespace qorva
