// The encrypt command over the real envelope: the path rule, the success box, and the
// input that a later failed choice leaves in place.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "BackgroundJob.h"
#include "app_test_support.h"

namespace qorva::testing {
namespace {

std::string Std(const QString& s) { return s.toStdString(); }

// The warning's parts are joined by two carriage returns, exactly as the recorder stores them.
std::string NotExist(const QString& path) { return "File\r\r" + Std(path) + "\r\rdoes not exist."; }

std::string Succeeded(const QString& envelope) {
  return "Encryption has succeeded!\r\r" + Std(envelope) + "\r\rhas been created.";
}

QString Sep() { return QString(QDir::separator()); }

// After a good load, choosing a missing file must show NONE SELECTED while the warning is up, then
// bring the earlier file back as both label and encrypt input.
TEST_F(MainWindowTest, MissingChoiceWarnsAndKeepsTheLoadedFileAsEncryptInput) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  QString missing = DataPath("NEWER.txt");
  Show();
  ChooseFolder(data_.path());
  Open(sample);
  // The label reads "NONE SELECTED" while the warning is up.
  QString label_during_warning;
  // Records the label's text at the moment a message is shown, then forwards the message so
  // Texts() still sees it.
  struct Spy : IMessageHelper {
    QLabel* label;
    QString* seen;
    IMessageHelper* next;
    void Show(MessageKind k, const std::string& t) override {
      *seen = label->text();
      next->Show(k, t);
    }
    bool AskYesNo(const std::string& t) override { return next->AskYesNo(t); }
  } spy;
  spy.label = Window().lblSourceFileValue;
  spy.seen = &label_during_warning;
  spy.next = &messages_;
  SetMessages(&spy);
  Open(missing);
  // The spy lives on this test's stack, so the recorder is put back at once for all later
  // messages.
  SetMessages(&messages_);
  EXPECT_EQ(label_during_warning, "NONE SELECTED");
  EXPECT_EQ(Texts().back(), NotExist(missing));

  Window().btnEncryptClick();
  Settle();
  EXPECT_EQ(Texts().back(), Succeeded(DataPath("QORVA_SAMPLE.HDE")));
  EXPECT_TRUE(QFile::exists(DataPath("QORVA_SAMPLE.HDE")));
  EXPECT_FALSE(QFile::exists(DataPath("NEWER.HDE")));
  EXPECT_EQ(Window().lblSourceFileValue->text(), sample);
}

// A load that fails outright after a passing one must not become the encrypt input. InitialDir
// still holds the data folder with its trailing separator.
TEST_F(MainWindowTest, FailedLoadAfterPassingFileNeverEncryptsTheRejectedFile) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  QString broken = CopySample("QORVA_BROKEN.txt", "BROKEN.txt");
  Show();
  ChooseFolder(data_.path());
  Open(sample);
  Open(broken);
  ASSERT_FALSE(Texts().empty());  // the loader's own line error
  EXPECT_NE(Texts().back().find("Cannot load file."), std::string::npos);
  EXPECT_EQ(Ini()->ReadString("Paths", "InitialDir", ""),
            QDir::toNativeSeparators(data_.path()) + Sep());

  Window().EncryptSelected1->trigger();
  Settle();
  EXPECT_TRUE(QFile::exists(DataPath("QORVA_SAMPLE.HDE")));
  EXPECT_FALSE(QFile::exists(DataPath("BROKEN.HDE")));
}

// The envelope is named after the report without its last extension, in the output folder.
struct EnvelopeName {
  const char* name;
  const char* report;
  bool folder_has_separator;
  const char* envelope;
};

void PrintTo(const EnvelopeName& p, std::ostream* os) { *os << p.name; }

class EnvelopePathTest : public MainWindowTest,
                         public ::testing::WithParamInterface<EnvelopeName> {};

// Whether or not the chosen folder ends in a separator, the envelope path has exactly one
// separator between folder and name.
TEST_P(EnvelopePathTest, BuildsThePathAndReportsSuccess) {
  QString report = CopySample("QORVA_SAMPLE.txt", QString("in/") + GetParam().report);
  QDir().mkpath(DataPath("out"));
  QString out = QDir::toNativeSeparators(DataPath("out"));
  Show();
  ChooseFolder(GetParam().folder_has_separator ? out + Sep() : out);
  Open(report);
  ASSERT_TRUE(Window().btnEncrypt->isEnabled());
  Window().btnEncrypt->click();
  Settle();
  QString expected = out + Sep() + GetParam().envelope;
  EXPECT_EQ(ResultFile, Std(expected));
  EXPECT_EQ(Texts().back(), Succeeded(expected));
  EXPECT_TRUE(QFileInfo(expected).size() > 0);
  // Every file in the envelope's working folder must be gone after success.
  EXPECT_TRUE(WorkingFiles().isEmpty()) << Std(WorkingFiles().join(' '));
}

// Only the last extension is dropped, and the new one is always upper-case HDE: "a.b.txt" gives
// "a.b.HDE", "acme.dat" gives "acme.HDE", and "REPORT" just gains ".HDE".
INSTANTIATE_TEST_SUITE_P(
    Names, EnvelopePathTest,
    ::testing::Values(EnvelopeName{"SpacesInName", "ACME 2024.txt", false, "ACME 2024.HDE"},
                      EnvelopeName{"SeveralDots", "a.b.txt", true, "a.b.HDE"},
                      EnvelopeName{"NoExtension", "REPORT", false, "REPORT.HDE"},
                      EnvelopeName{"UpperCaseAlways", "acme.dat", true, "acme.HDE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths cross from Qt to the core as UTF-8 and become the system's own there (wide paths on
// Windows, where the ANSI code page could not hold these names).
TEST_F(MainWindowTest, NonAsciiReportAndOutputFolderReachTheFiles) {
  const QString report =
      CopySample("QORVA_SAMPLE.txt", QString::fromUtf8("Grüße-Ωμέγα-報告/Bericht-é.txt"));
  const QString out = QDir::toNativeSeparators(DataPath(QString::fromUtf8("Ausgabe-Ωμέγα-出力")));
  ASSERT_TRUE(QDir().mkpath(out));
  Show();
  ChooseFolder(out);
  Open(report);
  EXPECT_EQ(Window().lblSourceFileValue->text(), report);
  ASSERT_TRUE(Window().btnEncrypt->isEnabled());
  Window().btnEncrypt->click();
  Settle();
  // The envelope keeps the non-ASCII base name, and ResultFile is compared as UTF-8 through
  // toStdString.
  const QString expected = out + Sep() + QString::fromUtf8("Bericht-é.HDE");
  EXPECT_EQ(ResultFile, Std(expected));
  EXPECT_EQ(Texts().back(), Succeeded(expected));
  EXPECT_GT(QFileInfo(expected).size(), 0);
  EXPECT_TRUE(WorkingFiles().isEmpty()) << Std(WorkingFiles().join(' '));
}

// With a failing report loaded, neither the forcibly enabled menu item nor a direct call of the
// click handler encrypts, so the command checks the button's state itself.
TEST_F(MainWindowTest, EncryptSelectedRunsOnlyWhileTheButtonIsEnabled) {
  QString failing = CopySample("QORVA_FAILING.txt", "QORVA_FAILING.txt");
  Show();
  ChooseFolder(data_.path());
  Open(failing);
  Window().EncryptSelected1->setEnabled(true);  // even if the menu item were reachable
  Window().EncryptSelected1->trigger();
  Window().btnEncryptClick();
  Settle();
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(QFile::exists(DataPath("QORVA_FAILING.HDE")));

  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  Open(sample);
  Window().SelectFile1->trigger();  // the menu runs the open command (cancelled here)
  // The three requests are the failing file, the sample, and the menu's cancelled one.
  ASSERT_EQ(open_requests_.size(), 3u);
  Window().EncryptSelected1->trigger();
  Settle();
  EXPECT_EQ(Texts().back(), Succeeded(DataPath("QORVA_SAMPLE.HDE")));
}

TEST_F(MainWindowTest, ProgressDialogNamesTheFileAndGivesTheSameResult) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  // With no show delay the dialog appears at once, so the hook sees its label from the start.
  TBackgroundJob::SetShowDelayForTesting(0);  // shown at once
  QStringList labels;
  TBackgroundJob::SetProgressHookForTesting([&](TProgressWindow& d) { labels << d.LabelText(); });
  Show();
  ChooseFolder(data_.path());
  Open(sample);
  EXPECT_TRUE(Window().btnEncrypt->isEnabled());
  Window().btnEncryptClick();
  Settle();
  EXPECT_EQ(Texts().back(), Succeeded(DataPath("QORVA_SAMPLE.HDE")));
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_TRUE(labels.first().contains("QORVA_SAMPLE.txt"));
  EXPECT_TRUE(labels.last().contains("QORVA_SAMPLE.txt"));
}

}  // namespace
}  // namespace qorva::testing
