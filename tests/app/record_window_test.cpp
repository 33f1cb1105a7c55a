// The record window, opened from the score window's penalised records by double-click or
// Enter: the same description as qorva show, the fields at fault marked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "DBGrid.h"
#include "app_test_support.h"
#include "fRecordDetail.h"
#include "fReportScore.h"

namespace qorva::testing {
namespace {

class RecordWindowTest : public ::testing::Test {
 protected:
  // The score window on report `holder`'s `category` of the loaded file.
  std::unique_ptr<TfmReportScore> ScoreWindow(int holder, int category) {
    dm_.cdsReportScore.SetFilter("Holder_ID = " + std::to_string(holder));
    dm_.cdsReportScore.SetFiltered(true);
    auto w = std::make_unique<TfmReportScore>(nullptr, &dm_.dsReports, &dm_.dsReportScore);
    w->SetRecordsModule(&dm_);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(category, 0));
    return w;
  }

  // The text of each field's row and whether it is marked at fault.
  static std::vector<std::pair<std::string, bool>> Fields(const TfmRecordDetail& r) {
    std::vector<std::pair<std::string, bool>> rows;
    for (int i = 0; i < r.lstFields->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = r.lstFields->topLevelItem(i);
      rows.emplace_back(item->text(0).toStdString(),
                        item->data(0, TfmRecordDetail::kFaultyRole).toBool());
      EXPECT_EQ(item->font(0).bold(), rows.back().second);
    }
    return rows;
  }

  RecordingMessageHelper messages_;
  TdmEncryptor dm_;
};

TEST_F(RecordWindowTest, DoubleClickAndEnterOpenThePenalisedRecord) {
  ASSERT_TRUE(dm_.LoadQORVAFile(SamplePath("QORVA_FAILING.txt").toStdString()));
  // Report 3 loses points for its missing property type codes, the first at line 18.
  auto w = ScoreWindow(3, scMissingPropType);
  ASSERT_GT(w->lstRecords->topLevelItemCount(), 1);
  QTreeWidgetItem* first = w->lstRecords->topLevelItem(0);
  ASSERT_EQ(first->text(0), QStringLiteral("18"));

  const QRect rect = w->lstRecords->visualItemRect(first);
  // A double-click is a click, then the second press (QTest sends only the latter).
  QTest::mouseClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(w->RecordWindow(), nullptr) << "a single click only selects";
  QTest::mouseDClick(w->lstRecords->viewport(), Qt::LeftButton, {}, rect.center());
  ASSERT_NE(w->RecordWindow(), nullptr) << "a double-click opens the record window";
  const TfmRecordDetail& r = *w->RecordWindow();
  EXPECT_TRUE(r.isVisible());
  EXPECT_EQ(r.lblRecord->text(),
            QStringLiteral("Line 18: property record (type \"2\"), 625 characters"));
  EXPECT_EQ(r.lblHolder->text(),
            QStringLiteral("Holder report 3: PINECREST PAYROLL SERVICES (QORVA 2 format)"));
  const auto fields = Fields(r);
  ASSERT_EQ(fields.size(), 17u);
  for (const auto& [name, faulty] : fields) EXPECT_EQ(faulty, name == "PropertyTypeCode") << name;
  EXPECT_EQ(r.lstFields->topLevelItem(11)->text(3), QStringLiteral("1596.30"));
  ASSERT_EQ(r.lstFindings->topLevelItemCount(), 1);
  EXPECT_EQ(r.lstFindings->topLevelItem(0)->text(0), QStringLiteral("Missing Prop. Type Codes"));
  EXPECT_EQ(r.lstFindings->topLevelItem(0)->text(1), QStringLiteral("PropertyTypeCode is blank"));

  // Enter on another record replaces the window; Esc closes it.
  QTreeWidgetItem* second = w->lstRecords->topLevelItem(1);
  w->lstRecords->setFocus();
  w->lstRecords->setCurrentItem(second);
  QTest::keyClick(w->lstRecords, Qt::Key_Return);
  ASSERT_NE(w->RecordWindow(), nullptr);
  EXPECT_TRUE(w->RecordWindow()->lblRecord->text().startsWith(
      QStringLiteral("Line ") + second->text(0) + QStringLiteral(":")));
  QTest::keyClick(w->RecordWindow(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->RecordWindow() == nullptr || !w->RecordWindow()->isVisible());
  EXPECT_TRUE(messages_.entries().empty());
}

TEST_F(RecordWindowTest, HolderRecordAndAFileChangedOrGoneSinceTheLoad) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("report.txt");
  ASSERT_TRUE(QFile::copy(SamplePath("QORVA_FAILING.txt"), copy));
  ASSERT_TRUE(dm_.LoadQORVAFile(copy.toStdString()));
  auto w = ScoreWindow(3, scHolderContact);
  w->OpenRecordWindow(dm_.PenalisedRecords(3, scHolderContact).at(0));
  ASSERT_NE(w->RecordWindow(), nullptr);
  for (const auto& [name, faulty] : Fields(*w->RecordWindow()))
    EXPECT_EQ(faulty, name == "Contact2Phone") << name;

  // The file changed since the load: an empty line ahead moves every record down one.
  const QByteArray text = [&] {
    QFile f(copy);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  {
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\r\n" + text);
  }
  const TPenalisedRecord first_type_code = dm_.PenalisedRecords(3, scMissingPropType).at(0);
  w->OpenRecordWindow(first_type_code);
  ASSERT_NE(w->RecordWindow(), nullptr);
  EXPECT_FALSE(w->RecordWindow()->lblRecord->text().startsWith(QStringLiteral("Line 18")))
      << "the old window stays";
  ASSERT_EQ(messages_.entries().size(), 1u);
  EXPECT_NE(messages_.entries()[0].text.find("the file has changed since it was loaded"),
            std::string::npos);

  ASSERT_TRUE(QFile::remove(copy));
  w->OpenRecordWindow(first_type_code);
  ASSERT_EQ(messages_.entries().size(), 2u);
  EXPECT_NE(messages_.entries()[1].text.find("The record cannot be shown."), std::string::npos);
}

}  // namespace
}  // namespace qorva::testing
