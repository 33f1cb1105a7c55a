// Report bytes are Latin-1 text: the windows and the CSV show the same characters for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <sstream>

#include "DBGrid.h"
#include "DataSetModel.h"
#include "analysis/ReportFixture.h"
#include "fReportScore.h"
#include "fSummaryInfo.h"
#include "windows_test_support.h"

namespace qorva {
namespace {

// Loads a report whose bytes lie above 127 and checks that the summary window, the score window's
// record list and the CSV all show each byte as the Latin-1 character of the same value.
TEST(ReportText, WindowsAndCsvShowTheSameCharactersForHighBytes) {
  testing::App();
  const testing::HighBytesReport report = testing::MakeHighBytesReport();
  QTemporaryDir dir;
  const QString path = dir.filePath("high.txt");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are written raw, with no text conversion, so the loader sees them unchanged.
    f.write(report.text.data(), static_cast<qint64>(report.text.size()));
  }
  RecordingMessageHelper messages;
  TdmEncryptor dm;
  // On failure, the recorded messages are joined with "|" so the failure output says why the load
  // was refused.
  ASSERT_TRUE(dm.LoadQORVAFile(path.toStdString())) << testing::Join(messages.texts(), "|");
  auto latin1 = [](const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  };

  TfmSummaryInfo summary(nullptr, &dm.dsReports);
  summary.show();
  EXPECT_EQ(summary.DBTextHolderName->text(), latin1(report.name));

  dm.cdsReportScore.SetFilter("Holder_ID = 1");
  dm.cdsReportScore.SetFiltered(true);
  TfmReportScore scores(nullptr, &dm.dsReports, &dm.dsReportScore);
  scores.SetRecordsModule(&dm);
  scores.show();
  // Grid rows follow category numbers, so row scBadDate selects that category and fills
  // lstRecords.
  scores.DBGrid1->setCurrentIndex(scores.DBGrid1->model()->index(scBadDate, 0));
  ASSERT_EQ(scores.lstRecords->topLevelItemCount(), 16);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(scores.lstRecords->topLevelItem(k)->text(1), latin1(report.reasons[k])) << k;

  // The CSV is UTF-8.
  std::ostringstream csv;
  dm.WritePenalisedRecordsCsv(csv);
  const QString text = QString::fromUtf8(csv.str());
  // The holder's row follows a CRLF line end and begins with its ID 1, which the summary filter
  // above also uses.
  EXPECT_TRUE(text.contains("\r\n1," + latin1(report.name) + ",Suspicious Dates,"));
  for (const std::string& reason : report.reasons) EXPECT_TRUE(text.contains(latin1(reason)));
}

}  // namespace
}  // namespace qorva
