/*
 * Shows holder reports in a grid with fixed columns. A delegate paints each cell the default way,
 * then paints over it: a tick or cross picture in the Pass column, and raised, button-like cells
 * for Summary and Score. Clicking one of those cells, or pressing Enter on it, opens the summary
 * or score window through ShowModal; for the score window the scores dataset is first filtered to
 * the current holder. ExtraData supplies spoken text and tooltips, adding a failure reason looked
 * up by holder ID.
 */
#include "ReportsGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <memory>

#include "AppModules.h"
#include "FormFonts.h"
#include "Pictures.h"
#include "fReportScore.h"
#include "fSummaryInfo.h"

namespace qorva {
namespace {

// The cell-drawing event: the default drawing first, then the grid's own.
class TReportsGridDelegate : public QStyledItemDelegate {
 public:
  explicit TReportsGridDelegate(TReportsGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // The grid's drawing comes after the default so it paints on top of the default cell.
    grid_->gridReportsDrawColumnCell(painter, option.rect, index.column(), index.row(),
                                     option.state);
  }

 private:
  TReportsGrid* grid_;
};

// Widths are in pixels. The two money columns give no cell alignment, so the field's own alignment
// applies.
std::vector<TDataSetColumn> ReportColumns() {
  const auto centre = Qt::AlignHCenter;
  return {
      {"HolderName", QStringLiteral("Holder Name"), 201, Qt::AlignLeft, Qt::AlignLeft},
      {"NumProps", QStringLiteral("# Props."), 45, centre, centre},
      {"NumOwners", QStringLiteral("# Owners"), 52, centre, centre},
      {"CashToRemit", QStringLiteral("$ to Remit"), 74, Qt::AlignRight},
      {"SharesToRemit", QStringLiteral("Shares to Remit"), 82, Qt::AlignRight},
      {"SDBoxes", QStringLiteral("SD Boxes"), 52, centre, centre},
      {"SummaryMatches", QStringLiteral("Summary"), 53, centre, centre},
      {"FileScore", QStringLiteral("Score"), 37, centre, centre},
      {"PassFail", QStringLiteral("Pass"), 32, centre, centre},
  };
}

}  // namespace

// A null reports or scores source falls back to ReportsSource() or ScoreSource().
TReportsGrid::TReportsGrid(QWidget* parent, TDataSource* reports, TDataSource* scores)
    : TDBGrid(parent, QStringLiteral("gridReports"), reports ? reports : ReportsSource(),
              ReportColumns()),
      scores_(scores ? scores : ScoreSource()) {
  setAccessibleName(QStringLiteral("Holder reports"));
  setItemDelegate(new TReportsGridDelegate(this));
  // The drawn cells speak their meaning to screen readers.
  Model()->ExtraData = [this](const QModelIndex& index, int role) -> QVariant {
    // For every other role an invalid value lets the model fall back to the field.
    if (role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
    QString text;
    if (IsField(index.column(), "PassFail")) {
      text = PassPictureIndex(index.row()) == kTick ? QStringLiteral("Passed")
                                                    : QStringLiteral("Failed");
    } else if (role == Qt::ToolTipRole && IsField(index.column(), "SummaryMatches")) {
      text = QStringLiteral("Show the summary of this report");
    } else if (role == Qt::ToolTipRole && IsField(index.column(), "FileScore")) {
      text = QStringLiteral("Show the score of this report by category");
    }
    // The failure reason is added to tooltips only. For example, a failing Pass cell with reason
    // "x" gives "Failed", a new line, then "This report fails: x.".
    const QString why = role == Qt::ToolTipRole ? FailureReason(index.row()) : QString();
    if (!why.isEmpty())
      text += (text.isEmpty() ? "" : "\n") + QStringLiteral("This report fails: ") + why + ".";
    // An empty text returns an invalid value, so the field's own text is used.
    return text.isEmpty() ? QVariant() : QVariant(text);
  };
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex&) { gridReportsCellClick(SelectedIndex()); });
  // The default blocks in the dialog's exec until it closes. ShowModal is a member, so it can be
  // replaced.
  ShowModal = [](TAbsForm& form) { form.exec(); };
}

bool TReportsGrid::IsField(int column, const char* fieldName) const {
  TField* f = Model()->FieldOf(column);
  // Field pointers are compared, so a column matches only when it shows the dataset's own field of
  // that name.
  return f && Reports() && f == Reports()->FindField(fieldName);
}

QString TReportsGrid::FailureReason(int row) const {
  const TField* id = Reports() ? Reports()->FindField("Holder_ID") : nullptr;
  if (!id || row < 0) return {};
  // Holder IDs are 1-based into failure_reasons_: holder 3 reads entry 2. IDs outside 1..size give
  // no reason.
  const std::int64_t holder = id->AsIntegerAt(row);
  if (holder < 1 || holder > static_cast<std::int64_t>(failure_reasons_.size())) return {};
  return failure_reasons_[static_cast<std::size_t>(holder - 1)];
}

QPixmap TReportsGrid::ImageList1(int index, qreal devicePixelRatio) const {
  // Drawn once per screen density, not for every cell painted.
  QPixmap& image = images_[{index == kTick ? kTick : kCross, devicePixelRatio}];
  if (image.isNull()) {
    image = PicturePixmap(index == kTick ? TPicture::Tick : TPicture::Cross, {16, 16},
                          devicePixelRatio);
  }
  return image;
}

int TReportsGrid::PassPictureIndex(int row) const {
  TClientDataSet* ds = Reports();
  const TField* matches = ds ? ds->FindField("SummaryMatches") : nullptr;
  const TField* score = ds ? ds->FindField("FileScore") : nullptr;
  // A dataset without either field shows every row as failing.
  if (!matches || !score) return kCross;
  // Exactly "Match", case and all; the score as the grid shows it, rounded.
  if (matches->AsStringAt(row) != "Match") return kCross;
  // With "Match", a score of 74 gives a cross and 75 gives a tick.
  if (score->AsIntegerAt(row) < 75) return kCross;
  return kTick;
}

void TReportsGrid::gridReportsDrawColumnCell(QPainter* canvas, const QRect& Rect, int DataCol,
                                             int Row, QStyle::State) {
  TClientDataSet* ds = Reports();
  if (!ds) return;
  if (IsField(DataCol, "PassFail")) {
    const qreal dpr = canvas->device() ? canvas->device()->devicePixelRatioF() : 1.0;
    // The picture goes 8 pixels in and 1 down, rendered for the paint device's pixel ratio.
    canvas->drawPixmap(Rect.left() + 8, Rect.top() + 1, ImageList1(PassPictureIndex(Row), dpr));
  } else if (IsField(DataCol, "SummaryMatches")) {
    // IsField has already matched this field, so FindField finds it here.
    DrawButton(canvas, Rect, TextOf(ds->FindField("SummaryMatches")->AsStringAt(Row)).trimmed());
  } else if (IsField(DataCol, "FileScore")) {
    DrawButton(canvas, Rect,
               QString::number(ds->FindField("FileScore")->AsIntegerAt(Row)).trimmed());
  }
}

void TReportsGrid::DrawButton(QPainter* canvas, const QRect& Rect, const QString& text) {
  const QPalette& pal = palette();
  canvas->save();
  canvas->setRenderHint(QPainter::Antialiasing, false);
  canvas->setClipRect(Rect);
  canvas->fillRect(Rect, pal.color(QPalette::Button));
  canvas->setFont(font());
  canvas->setPen(pal.color(QPalette::ButtonText));
  const QFontMetrics fm(font());
  // Centred on the trimmed text; a text wider than the cell starts left of it.
  const int x = Rect.left() + (Rect.width() - fm.horizontalAdvance(text)) / 2;
  const int y = Rect.top() + 2;
  canvas->drawText(x, y + fm.ascent(), text);
  canvas->setBrush(Qt::NoBrush);
  canvas->setPen(QPen(pal.color(QPalette::Shadow), 0));
  canvas->drawRect(Rect.adjusted(0, 0, -1, -1));
  // The light edge up the left side and along the top makes the cell look raised.
  canvas->setPen(QPen(pal.color(QPalette::Light), 0));
  // The points reach the bottom-left and top-right outer corners, one pixel past the filled
  // rectangle's last row and column.
  const QPoint edge[3] = {{Rect.left(), Rect.top() + Rect.height()},
                          {Rect.left(), Rect.top()},
                          {Rect.left() + Rect.width(), Rect.top()}};
  canvas->drawPolyline(edge, 3);
  canvas->restore();
}

void TReportsGrid::gridReportsCellClick(int Column) {
  TField* field = Model()->FieldOf(Column);
  if (!field || Model()->CurrentRow() < 0) return;
  QWidget* owner = MainWindowWidget() ? MainWindowWidget() : window();

  // The globals name the window only while it is shown: it is freed on every way out.
  struct Held {
    // The destructor clears both globals on every exit: the early return, the end of the function,
    // or an exception from ShowModal.
    ~Held() { fmSummaryInfo = nullptr, fmReportScore = nullptr; }
  } held;
  // The field's component name is compared here, not its field name.
  if (field->Name() == "cdsReportsSummaryMatches") {
    auto form = std::make_unique<TfmSummaryInfo>(owner, Model()->DataSource());
    fmSummaryInfo = form.get();
    ShowModal(*form);
  } else if (field->Name() == "cdsReportsFileScore") {
    auto form = std::make_unique<TfmReportScore>(owner, Model()->DataSource(), scores_);
    fmReportScore = form.get();
    // Field names match without regard to case, so "HOLDER_ID" finds the Holder_ID field; its
    // value is read at the current row.
    TField* id = Reports()->FindField("HOLDER_ID");
    if (scores_ && scores_->DataSet() && id) {
      // The filter stays after the window closes; the next score click replaces it.
      scores_->DataSet()->SetFilter("Holder_ID = " + std::to_string(id->AsInteger()));
      scores_->DataSet()->SetFiltered(true);
    }
    ShowModal(*form);
  } else {
    return;
  }
  // The selected index goes back to 0 only after one of the two windows was shown.
  SetSelectedIndex(0);
}

void TReportsGrid::keyPressEvent(QKeyEvent* e) {
  // Return and Enter on a Summary or Score cell act like a click. Other keys, and Enter elsewhere,
  // go to the base grid.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      (IsField(SelectedIndex(), "SummaryMatches") || IsField(SelectedIndex(), "FileScore"))) {
    gridReportsCellClick(SelectedIndex());
    e->accept();
    return;
  }
  TDBGrid::keyPressEvent(e);
}

}  // namespace qorva
