// The record window: one line of the loaded report described field by field as the checks
// read it (what `qorva show` prints), the fields at fault marked, and what the checks found.
#pragma once

#include "AbsFormUnit.h"
#include "RecordDescription.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qorva {

class TfmRecordDetail : public TAbsForm {
  Q_OBJECT
 public:
  TfmRecordDetail(QWidget* AOwner, const TRecordDescription& record);

  QLabel* lblRecord;
  QLabel* lblHolder;
  QTreeWidget* lstFields;  // Field, Columns, Text, Value; a field at fault in bold red
  QLabel* lblFindings;
  QTreeWidget* lstFindings;  // Category (or "Line error"), Reason
  QPushButton* btnClose;

  // Item data of a field's row (column 0): true for a field at fault.
  static constexpr int kFaultyRole = Qt::UserRole + 1;

  void FormShow(QObject* Sender);
  bool FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace qorva
