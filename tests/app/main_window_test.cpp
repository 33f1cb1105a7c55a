// The main window's commands, settings file, encrypt state and keys, driven through scripted
// dialogs over real report files, the real loader and the real envelope.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <future>
#include <stdexcept>

#include "BackgroundJob.h"
#include "CryptoSelfTest.h"
#include "ReportsGrid.h"
#include "app_test_support.h"
#include "fAboutQORVAEnc.h"
#include "fSummaryInfo.h"

namespace qorva::testing {
namespace {

// The box that follows any failed encryption, with its parts separated by two carriage returns.
const std::string kEncryptFailed = "Encryption failed.\r\rNo file has been created.";

std::string Std(const QString& s) { return s.toStdString(); }

QString Sep() { return QString(QDir::separator()); }

// Counts only visible help windows. HelpWindow below returns the first window with that title,
// visible or not.
int HelpWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "QORVA File Encryption Utility Help" && w->isVisible()) ++n;
  return n;
}

QWidget* HelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "QORVA File Encryption Utility Help") return w;
  return nullptr;
}

// sendEvent delivers both events synchronously, so the key's effects are in place on return
// without running the event loop.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST_F(MainWindowTest, StartsWithNothingChosenAndEncryptOff) {
  Show();
  auto& w = Window();
  EXPECT_EQ(w.windowTitle(), "QORVA File Encryption Utility");
  EXPECT_EQ(w.windowIconText(), "QORVA File Encryption Utillity");
  EXPECT_EQ(w.lblSourceFileValue->text(), "NONE SELECTED");
  // The default output folder is the program's own, which exists.
  EXPECT_EQ(w.lblOutputPathValue->text(), Home());
  EXPECT_EQ(OutputDir, Std(Home()));
  EXPECT_EQ(HomePath, Std(Home()));
  for (QLabel* l : {w.lblCreatorValue, w.lblVersionValue, w.lblContactValue})
    EXPECT_EQ(l->text(), "") << Std(l->objectName());
  EXPECT_FALSE(w.btnEncrypt->isEnabled());
  EXPECT_FALSE(w.EncryptSelected1->isEnabled());
  EXPECT_EQ(w.btnEncrypt->text(), "E&ncrypt File");
  EXPECT_TRUE(Texts().empty());
}

// Placement by outer frames, once the window system has framed the windows (the offscreen
// platform draws a thin frame too).
TEST_F(MainWindowTest, OuterSizeAndCentringCountTheFrame) {
  Show();
  auto& w = Window();
  // Waits up to 20 rounds of 10 ms for a frame. If the frame and client rectangles are still
  // equal, the platform draws none and the test is skipped.
  for (int i = 0; i < 20 && w.frameGeometry() == w.geometry(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (w.frameGeometry() == w.geometry()) GTEST_SKIP() << "no window frames on this platform";
  QCoreApplication::processEvents();
  EXPECT_EQ(w.frameGeometry().size(), QSize(695, 474));

  TfmSummaryInfo summary(&w);
  summary.show();
  QCoreApplication::processEvents();
  const QRect m = w.frameGeometry(), own = summary.frameGeometry();
  EXPECT_NE(own.size(), summary.size());  // framed
  // The summary window's frame is centred in the main window's frame, with halves from integer
  // division.
  EXPECT_EQ(own.topLeft(), QPoint(m.left() + (m.width() - own.width()) / 2,
                                  m.top() + (m.height() - own.height()) / 2));
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndAccelerators) {
  auto& w = Window();
  EXPECT_EQ(w.File1->title(), "&File");
  EXPECT_EQ(w.Help1->title(), "&Help");
  QStringList file, help;
  for (QAction* a : w.File1->actions()) file << a->text();
  for (QAction* a : w.Help1->actions()) help << a->text();
  EXPECT_EQ(file,
            QStringList({"&Select File To Encrypt", "Choose O&utput Path", "E&ncrypt Selected"}));
  EXPECT_EQ(help, QStringList({"Vie&w Help File (F1)", "A&bout Zizuvozuv"}));
  // Every control can be told apart by assistive technology.
  for (QWidget* c : std::initializer_list<QWidget*>{
           w.btnOpen, w.lblSourceFileValue, w.btnOutputPath, w.lblOutputPathValue,
           w.lblCreatorValue, w.lblVersionValue, w.lblContactValue, w.gridReports, w.btnEncrypt})
    EXPECT_FALSE(c->accessibleName().isEmpty()) << Std(c->objectName());
}

// The first dialog starts in the program folder. A successful load then stores the file's folder,
// with a trailing separator, as InitialDir, and a fresh window starts its dialog there.
TEST_F(MainWindowTest, OpenDialogAsksWithTitleFilterAndRememberedFolder) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "in/QORVA_SAMPLE.txt");
  Show();
  Open(sample);
  ASSERT_EQ(open_requests_.size(), 1u);
  EXPECT_EQ(open_requests_[0].title, "Choose QORVA File To Encrypt");
  EXPECT_EQ(open_requests_[0].directory, Home());  // no InitialDir yet
  EXPECT_EQ(open_requests_[0].nameFilters,
            QStringList({"Text Files (*.txt *.kvx *.dat)", "All Files (*)"}));

  auto& w = Window();
  EXPECT_EQ(w.lblSourceFileValue->text(), sample);
  EXPECT_EQ(QORVAFileName, Std(sample));
  EXPECT_EQ(w.lblCreatorValue->text().trimmed().isEmpty(), false);
  QString folder = QFileInfo(sample).absolutePath() + Sep();
  EXPECT_EQ(Ini()->ReadString("Paths", "InitialDir", ""), QDir::toNativeSeparators(folder));

  // A later run starts the dialog in the remembered folder.
  window_.reset();
  // A new window with an empty command line plays a later run. Its open dialog records the request
  // and cancels, and it has no folder dialog.
  window_ = std::make_unique<TfmEncryptMain>();
  window_->SetCommandLine({});
  window_->SetDialogs(
      [this](const TOpenFileRequest& r) {
        open_requests_.push_back(r);
        return std::optional<QString>();
      },
      nullptr);
  Show();
  window_->btnOpenClick();
  EXPECT_EQ(open_requests_.back().directory, QDir::toNativeSeparators(folder));
}

// Cancelling touches neither the labels nor the encrypt input, shows nothing, and writes no
// InitialDir.
TEST_F(MainWindowTest, CancelledOpenChangesNothing) {
  Show();
  Open(std::nullopt);
  EXPECT_EQ(Window().lblSourceFileValue->text(), "NONE SELECTED");
  EXPECT_TRUE(QORVAFileName.empty());
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(Ini()->ValueExists("Paths", "InitialDir"));
}

// The encrypt controls follow the last successful load; a failed or missing choice leaves
// them, the labels and the encrypt input as they were.
struct LoadSequence {
  const char* name;
  std::vector<const char*> files;  // samples, or "missing"
  bool encrypt_enabled;
  const char* shown;  // the file the window shows and encrypts afterwards, or nullptr
};

void PrintTo(const LoadSequence& p, std::ostream* os) { *os << p.name; }

class EncryptStateTest : public MainWindowTest,
                         public ::testing::WithParamInterface<LoadSequence> {};

TEST_P(EncryptStateTest, FollowsTheLastSuccessfulLoad) {
  Show();
  for (const char* f : GetParam().files) {
    // "missing" is opened under the data folder with no file behind it; each sample is copied
    // under its own name.
    QString path = std::string(f) == "missing" ? DataPath("missing.txt") : CopySample(f, f);
    Open(path);
  }
  auto& w = Window();
  EXPECT_EQ(w.btnEncrypt->isEnabled(), GetParam().encrypt_enabled);
  EXPECT_EQ(w.EncryptSelected1->isEnabled(), GetParam().encrypt_enabled);
  if (GetParam().shown) {
    EXPECT_EQ(w.lblSourceFileValue->text(), DataPath(GetParam().shown));
    EXPECT_EQ(QORVAFileName, Std(DataPath(GetParam().shown)));
  } else {
    EXPECT_EQ(w.lblSourceFileValue->text(), "NONE SELECTED");
    EXPECT_TRUE(QORVAFileName.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, EncryptStateTest,
    ::testing::Values(
        LoadSequence{"AllPass", {"QORVA_SAMPLE.txt"}, true, "QORVA_SAMPLE.txt"},
        LoadSequence{"OneFails", {"QORVA_FAILING.txt"}, false, "QORVA_FAILING.txt"},
        LoadSequence{
            "PassThenFail", {"QORVA_SAMPLE.txt", "QORVA_FAILING.txt"}, false, "QORVA_FAILING.txt"},
        LoadSequence{
            "FailThenPass", {"QORVA_FAILING.txt", "QORVA_SAMPLE.txt"}, true, "QORVA_SAMPLE.txt"},
        LoadSequence{
            "PassThenBroken", {"QORVA_SAMPLE.txt", "QORVA_BROKEN.txt"}, true, "QORVA_SAMPLE.txt"},
        LoadSequence{"PassThenMissing", {"QORVA_SAMPLE.txt", "missing"}, true, "QORVA_SAMPLE.txt"},
        LoadSequence{"BrokenAlone", {"QORVA_BROKEN.txt"}, false, nullptr},
        LoadSequence{"MissingAlone", {"missing"}, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing output folder is not created; the outcome is the failure box and no envelope.
TEST_F(MainWindowTest, EncryptIntoMissingFolderReportsFailureAndWritesNothing) {
  QString report = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  Show();
  ChooseFolder(DataPath("no-such-folder"));
  Open(report);
  Window().btnEncryptClick();
  Settle();
  EXPECT_EQ(Texts().back(), kEncryptFailed);
  EXPECT_FALSE(QFile::exists(DataPath("no-such-folder/QORVA_SAMPLE.HDE")));
}

// A failure that escapes the envelope keeps its own words, beside the outcome's box; one that
// escapes a job's work is shown once the job has ended, after the work's own messages.
TEST_F(MainWindowTest, FailuresThatEscapeTheWorkKeepTheirMessage) {
  QString report = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  Show();
  ChooseFolder(data_.path());
  Open(report);
  messages_.clear();
  {
    // The self-test throws, so the window shows a line naming the envelope and then the failure
    // box, whose detail keeps the thrown text.
    ScopedSelfTestOverride throwing([](const Bytes&) -> SelfTestResult {
      throw Error(ErrorKind::Crypto, "the self-test could not run");
    });
    Window().btnEncryptClick();
    Settle();
  }
  ASSERT_EQ(Texts(),
            (std::vector<std::string>{"Error in TwoFishRSADigitalEnvelope:0", kEncryptFailed}));
  EXPECT_EQ(messages_.entries()[1].detail, "the self-test could not run");
  EXPECT_FALSE(QFile::exists(DataPath("QORVA_SAMPLE.HDE")));

  messages_.clear();
  bool cancelled = true;
  // The work shows a message and then throws. Its message comes first, then a warning whose detail
  // is the thrown text, and the completion callback still runs with false.
  ASSERT_TRUE(TBackgroundJob::Start(
      &Window(), "Working...",
      [](const Progress&) {
        ShowMessage("said by the work");
        throw Error(ErrorKind::Internal, "the work broke");
      },
      [&](bool c) { cancelled = c; }));
  // Returns only after the job and its completion have run, so the texts are final.
  TBackgroundJob::WaitForIdle();
  ASSERT_EQ(Texts(),
            (std::vector<std::string>{"said by the work", "An unexpected error occurred."}));
  EXPECT_EQ(messages_.entries()[1].kind, MessageKind::Warning);
  EXPECT_EQ(messages_.entries()[1].detail, "the work broke");
  EXPECT_FALSE(cancelled);
}

// The output-folder command writes the label and the setting whether confirmed or not.
TEST_F(MainWindowTest, OutputFolderConfirmedOrCancelledRewritesLabelAndSetting) {
  Show();
  QString chosen = QDir::toNativeSeparators(data_.path());
  ChooseFolder(chosen);
  ASSERT_EQ(folder_requests_.size(), 1u);
  EXPECT_EQ(folder_requests_[0], Home());
  EXPECT_EQ(Window().lblOutputPathValue->text(), chosen);
  EXPECT_EQ(OutputDir, Std(chosen));
  EXPECT_EQ(Ini()->ReadString("Paths", "OutputDir", ""), chosen);

  Ini()->WriteString("Paths", "OutputDir", "scribbled");
  // The menu item runs the same command as the button.
  Window().ChooseOutputPath1->trigger();  // the menu item; the dialog is cancelled
  ASSERT_EQ(folder_requests_.size(), 2u);
  EXPECT_EQ(folder_requests_[1], chosen);
  EXPECT_EQ(Window().lblOutputPathValue->text(), chosen);
  EXPECT_EQ(OutputDir, Std(chosen));
  EXPECT_EQ(Ini()->ReadString("Paths", "OutputDir", ""), chosen);
}

// What the show handler makes of the saved output folder.
struct SavedFolder {
  const char* name;
  std::optional<QString> saved;  // relative to the data folder; "" = empty value
  bool exists;
};

void PrintTo(const SavedFolder& p, std::ostream* os) { *os << p.name; }

class SavedFolderTest : public MainWindowTest, public ::testing::WithParamInterface<SavedFolder> {};

TEST_P(SavedFolderTest, RestoresOutputFolder) {
  // An empty saved value is written as an empty setting; any other value is a path inside the data
  // folder, created only when exists is set.
  QString saved = GetParam().saved->isEmpty() ? QString() : DataPath(*GetParam().saved);
  if (GetParam().exists) QDir().mkpath(saved);
  Ini()->WriteString("Paths", "OutputDir", saved);
  Show();
  // OutputDir and the folder dialog take the saved value even when no such folder exists; only the
  // label falls back to NOT SPECIFIED.
  EXPECT_EQ(OutputDir, Std(saved));
  EXPECT_EQ(Window().FolderDialogDirectory(), saved);
  EXPECT_EQ(Window().lblOutputPathValue->text(), GetParam().exists ? saved : "NOT SPECIFIED");
}

INSTANTIATE_TEST_SUITE_P(Folders, SavedFolderTest,
                         ::testing::Values(SavedFolder{"Existing", QString("out"), true},
                                           SavedFolder{"Missing", QString("gone"), false},
                                           SavedFolder{"Empty", QString(""), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file written by hand (or by the Windows profile functions) reads as plain text.
TEST_F(MainWindowTest, HandWrittenSettingsFileReadsAsWritten) {
  QString out = DataPath("Out, 2024");
  QDir().mkpath(out);
  {
    QFile f(home_.filePath("Zizuvozuv.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; folders\r\n[Paths]\r\nInitialDir=C:\\Data\\Reports\\\r\nOutputDir=" +
            QFile::encodeName(out) + "\r\n[Other]\r\nKeep=me\r\n");
  }
  Show();
  // InitialDir is returned exactly as written, backslashes and trailing separator included, on
  // every platform.
  EXPECT_EQ(Window().OpenDialogInitialDir(), "C:\\Data\\Reports\\");
  EXPECT_EQ(OutputDir, Std(out));
  EXPECT_EQ(Window().lblOutputPathValue->text(), out);
  ChooseFolder(std::nullopt);
  QFile f(home_.filePath("Zizuvozuv.INI"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "; folders\r\n[Paths]\r\nInitialDir=C:\\Data\\Reports\\\r\nOutputDir=" +
                             QFile::encodeName(out) + "\r\n[Other]\r\nKeep=me\r\n");
}

// A report file named on the command line is loaded when the window first shows.
struct CommandLine {
  const char* name;
  const char* argument;  // in the data folder
  bool loads;
  bool dialog_name_kept;
};

void PrintTo(const CommandLine& p, std::ostream* os) { *os << p.name; }

class CommandLineTest : public MainWindowTest, public ::testing::WithParamInterface<CommandLine> {};

// Only an existing argument with an extension loads, and only once the window shows; only that
// case writes InitialDir. A missing argument still seeds the open dialog's file name, while one
// without an extension does not. No case shows a message.
TEST_P(CommandLineTest, LoadsOnlyAnExistingFileWithExtension) {
  CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  CopySample("QORVA_SAMPLE.txt", "REPORT");
  QString arg = DataPath(GetParam().argument);
  // Set before Show, whose first run reads the command line; only the first argument counts.
  Window().SetCommandLine({arg, "ignored-second-argument"});
  EXPECT_FALSE(Window().btnEncrypt->isEnabled());  // nothing loads before the window shows
  Show();
  auto& w = Window();
  EXPECT_EQ(w.btnEncrypt->isEnabled(), GetParam().loads);
  EXPECT_EQ(w.lblSourceFileValue->text(), GetParam().loads ? arg : "NONE SELECTED");
  EXPECT_EQ(QORVAFileName, GetParam().loads ? Std(arg) : "");
  EXPECT_EQ(w.OpenDialogFileName(), GetParam().dialog_name_kept ? arg : "");
  EXPECT_EQ(Ini()->ValueExists("Paths", "InitialDir"), GetParam().loads);
  EXPECT_TRUE(Texts().empty());  // a missing or extension-less argument is not reported
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest,
                         ::testing::Values(CommandLine{"WithExtension", "QORVA_SAMPLE.txt", true,
                                                       true},
                                           CommandLine{"WithoutExtension", "REPORT", false, false},
                                           CommandLine{"Missing", "absent.txt", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// F1 from any control opens one help window. A later F1 or the menu item reuses that window and
// restores it from minimized.
TEST_F(MainWindowTest, F1AndHelpMenuOpenOneHelpWindowAndBringItBack) {
  Show();
  PressKey(Window().gridReports, Qt::Key_F1);
  ASSERT_EQ(HelpWindows(), 1);
  QWidget* help = HelpWindow();
  help->showMinimized();
  PressKey(Window().btnEncrypt, Qt::Key_F1);
  EXPECT_EQ(HelpWindows(), 1);
  EXPECT_EQ(HelpWindow(), help);
  EXPECT_FALSE(help->isMinimized());
  Window().ViewHelp->trigger();
  EXPECT_EQ(HelpWindows(), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheMainWindow) {
  Show();
  PressKey(Window().gridReports, Qt::Key_Escape);
  PressKey(&Window(), Qt::Key_Escape);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(HelpWindows(), 0);
}

// A context-menu event on the grid's viewport, a label, the panel or a button pops up the same
// form menu.
TEST_F(MainWindowTest, RightClickAnywhereOpensTheWindowMenu) {
  Show();
  auto& w = Window();
  for (QWidget* target : std::initializer_list<QWidget*>{w.gridReports->viewport(),
                                                         w.lblCreatorValue, w.Panel1, w.btnOpen}) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(target, &e);
    EXPECT_TRUE(w.FormMenuPopup->isVisible()) << Std(target->objectName());
    // Hidden after each event, so the next event has to show it again.
    w.FormMenuPopup->hide();
  }
  QStringList items;
  for (QAction* a : w.FormMenuPopup->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({"Print Active Form", "Close Active", "Display Name"}));
}

// ShowModal is replaced by a hook. The QPointer turns null once the about form is deleted, which
// must happen after a normal close and also when showing throws; the exception still reaches the
// caller.
TEST_F(MainWindowTest, AboutOpensModallyOverTheMainWindowAndIsFreed) {
  Show();
  QPointer<TAbsForm> shown;
  QWidget* owner = nullptr;
  Window().ShowModal = [&](TAbsForm& form) {
    shown = &form;
    owner = form.parentWidget();
    // fmAboutQORVAENC points at the form while it is shown.
    EXPECT_EQ(&form, static_cast<TAbsForm*>(fmAboutQORVAENC));
  };
  Window().AboutEncryptor1->trigger();
  EXPECT_EQ(owner, &Window());
  EXPECT_TRUE(shown.isNull());  // freed once closed
  // Freed also when showing fails.
  Window().ShowModal = [&](TAbsForm& form) {
    shown = &form;
    throw std::runtime_error("cannot show");
  };
  EXPECT_THROW(Window().AboutEncryptor1Click(), std::runtime_error);
  EXPECT_TRUE(shown.isNull());
}

// A drag carrying a local file URL is accepted, and dropping it loads the file as the open command
// would.
TEST_F(MainWindowTest, DroppedReportLoadsAsIfChosen) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  Show();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(sample)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &drop);
  Settle();
  EXPECT_EQ(Window().lblSourceFileValue->text(), sample);
  EXPECT_TRUE(Window().btnEncrypt->isEnabled());
}

// The 120-character folder name makes the path too long for the label, so the tooltip holds the
// whole path. A path that fits clears the tooltip again.
TEST_F(MainWindowTest, CutLabelTextShowsWholeInTooltip) {
  QString deep = "in/" + QString(120, 'd') + "/QORVA_SAMPLE.txt";
  QString long_path = CopySample("QORVA_SAMPLE.txt", deep);
  QString short_path = CopySample("QORVA_SAMPLE.txt", "S.txt");
  Show();
  Open(long_path);
  EXPECT_EQ(Window().lblSourceFileValue->toolTip(), long_path);
  Open(short_path);
  EXPECT_EQ(Window().lblSourceFileValue->toolTip(), "");
}

// Holds the next job's work back until its progress dialog is up and its Cancel pressed.
class CancelFromDialog {
 public:
  CancelFromDialog() {
    TBackgroundJob::SetShowDelayForTesting(0);
    // The worker waits on a shared future that the hook fulfils. A second set_value on the promise
    // would throw, which is why done_ guards it.
    std::shared_future<void> go = pressed_.get_future().share();
    TBackgroundJob::SetWorkerStartHookForTesting([go] { go.wait(); });
    TBackgroundJob::SetProgressHookForTesting([this](TProgressWindow& d) {
      if (done_) return;
      done_ = true;
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.windowModality(), Qt::WindowModal);
      d.CancelButton()->click();
      pressed_.set_value();
    });
  }
  // Removes the worker hook so later jobs start without waiting.
  ~CancelFromDialog() { TBackgroundJob::SetWorkerStartHookForTesting(nullptr); }

 private:
  std::promise<void> pressed_;
  bool done_ = false;
};

// A load cancelled from its progress dialog keeps the earlier load's labels, encrypt state and
// input, and shows nothing.
TEST_F(MainWindowTest, CancelledLoadChangesNothing) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  QString failing = CopySample("QORVA_FAILING.txt", "QORVA_FAILING.txt");
  Show();
  Open(sample);
  QString creator = Window().lblCreatorValue->text();
  {
    CancelFromDialog cancel;
    Open(failing);
  }
  // Tells a cancelled load apart from a failed one.
  EXPECT_TRUE(dm_->LastLoadCancelled());
  EXPECT_TRUE(Window().btnEncrypt->isEnabled());
  EXPECT_EQ(Window().lblSourceFileValue->text(), sample);
  EXPECT_EQ(Window().lblCreatorValue->text(), creator);
  EXPECT_EQ(QORVAFileName, Std(sample));
  EXPECT_TRUE(Texts().empty());
}

// A cancelled encryption leaves no envelope, an empty working folder and no failure box.
TEST_F(MainWindowTest, CancelledEncryptionLeavesNoEnvelopeAndNoFailureBox) {
  QString sample = CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt");
  Show();
  ChooseFolder(data_.path());
  Open(sample);
  {
    CancelFromDialog cancel;
    Window().btnEncryptClick();
    Settle();
  }
  EXPECT_FALSE(QFile::exists(DataPath("QORVA_SAMPLE.HDE")));
  EXPECT_TRUE(WorkingFiles().isEmpty()) << Std(WorkingFiles().join(' '));
  EXPECT_TRUE(Texts().empty());
}

// Why "Encrypt File" is off after a load: the button's tooltip names the failing reports,
// and each failing row's cells say why. The pass picture follows the rounded score, so a
// row with a tick may fail (74.6471 shows as 75).
TEST_F(MainWindowTest, DisabledEncryptSaysWhichReportsFailAndWhy) {
  const QString failing = CopySample("QORVA_FAILING.txt", "QORVA_FAILING.txt");
  // Only the failing sample's fourth report, which scores 74.6471.
  QFile in(failing);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray fourth;
  int holders = 0;
  // Lines starting with '1' are counted as holder records. Lines are kept from the fourth one
  // through the first line starting with '9' after it.
  for (const QByteArray& line : in.readAll().split('\n')) {
    if (line.startsWith('1')) ++holders;
    if (holders == 4) fourth += line + '\n';
    if (holders == 4 && line.startsWith('9')) break;
  }
  const QString low = DataPath("LOW.txt"), none = DataPath("NONE.txt");
  for (const auto& [path, bytes] : {std::pair{low, fourth}, std::pair{none, QByteArray(" \r\n")}}) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  const std::string why = " (a report passes when its summary matches and it scores at least 75).";
  // 74.6471 displays as 75 but is below the unrounded pass mark.
  const std::string low_score = "score 74.6471, shown rounded as 75, below 75";
  const struct {
    QString file;
    std::string tooltip;
    std::vector<std::string> rows;  // per row: why it fails, or empty
  } cases[] = {
      {failing,
       "The file cannot be encrypted: 3 of 5 reports fail" + why +
           "\nReport 2, CALLOWAY INSURANCE GROUP: summary \"No Match\"" +
           "\nReport 3, PINECREST PAYROLL SERVICES: score 71, below 75" +
           "\nReport 4, MARROWFIELD TRUST COMPANY: " + low_score,
       {"", "summary \"No Match\"", "score 71, below 75", low_score, ""}},
      {low,
       "The file cannot be encrypted: 1 of 1 report fails" + why +
           "\nReport 1, MARROWFIELD TRUST COMPANY: " + low_score,
       {low_score}},
      {CopySample("QORVA_SAMPLE.txt", "QORVA_SAMPLE.txt"), "", {"", "", "", "", ""}},
      {none, "The file cannot be encrypted: it holds no holder report.", {}},
  };
  Show();
  auto& w = Window();
  for (const auto& c : cases) {
    Open(c.file);
    ASSERT_EQ(w.lblSourceFileValue->text(), c.file);
    // An empty expected tooltip means every report passes and the button is enabled.
    EXPECT_EQ(w.btnEncrypt->isEnabled(), c.tooltip.empty()) << Std(c.file);
    EXPECT_EQ(Std(w.btnEncrypt->toolTip()), c.tooltip);
    EXPECT_EQ(Std(w.btnEncrypt->accessibleDescription()), c.tooltip);
    // The controls and their texts stay.
    EXPECT_EQ(w.btnEncrypt->text(), "E&ncrypt File");

    QAbstractItemModel* m = w.gridReports->model();
    ASSERT_EQ(m->rowCount(), static_cast<int>(c.rows.size())) << Std(c.file);
    for (int row = 0; row < m->rowCount(); ++row) {
      // The reason is appended to each cell's tooltip, so only the tooltip's ending is compared.
      const std::string fails =
          c.rows[row].empty() ? "" : "This report fails: " + c.rows[row] + ".";
      for (int col = 0; col < m->columnCount(); ++col) {
        const std::string tip = Std(m->data(m->index(row, col), Qt::ToolTipRole).toString());
        if (fails.empty())
          EXPECT_EQ(tip.find("fails"), std::string::npos) << row << "," << col << ": " << tip;
        else
          EXPECT_TRUE(tip.ends_with(fails)) << row << "," << col << ": " << tip;
      }
      // Only the tooltip grows; the pass cell's spoken text stays.
      const QModelIndex pass = m->index(row, m->columnCount() - 1);
      // The spoken text follows the picture index, not the pass result, so a ticked row that fails
      // still reads Passed.
      EXPECT_EQ(m->data(pass, Qt::AccessibleTextRole).toString(),
                w.gridReports->PassPictureIndex(row) == TReportsGrid::kTick ? "Passed" : "Failed");
    }
  }

  // The disabled button shows its tooltip when asked.
  Open(failing);
  // A tooltip help event sent straight to the disabled button must still raise its tooltip.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.btnEncrypt->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w.btnEncrypt, &help);
  EXPECT_EQ(QToolTip::text(), w.btnEncrypt->toolTip());
  QToolTip::hideText();
}

}  // namespace
}  // namespace qorva::testing
