/*
 * Runs one piece of work at a time on a worker thread while its window waits. Start creates a
 * TJob, which installs TJobMessages as the message helper, blocks input to the owner window and
 * runs the work through QtConcurrent. After a delay a TProgressWindow shows, polled every 50 ms
 * from the progress the worker reports; a cancel request becomes a thrown Cancelled at the next
 * report. When the future finishes, Ended removes the dialog, restores the helper, shows held
 * messages and tells the finished callback whether a cancel took effect.
 */
#include "BackgroundJob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <mutex>
#include <vector>

#include "w_dialog.h"

namespace qorva {
namespace {

// Milliseconds before the progress dialog appears, so a short job never shows it.
int g_show_delay_ms = 500;
constexpr char kUnexpected[] = "An unexpected error occurred.";
constexpr int kPollMs = 50;
std::function<void(TProgressWindow&)> g_progress_hook;
std::function<void()> g_worker_start_hook;

bool OnWindowThread() {
  return QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

class TJob;
TJob* g_job = nullptr;

// Takes the place of the installed message helper while a job runs. On the window's thread it
// passes everything straight on; from the worker it holds messages back until the job has
// ended, and carries a question over to the window's thread.
class TJobMessages : public IMessageHelper {
 public:
  TJobMessages(TJob* job, IMessageHelper* shown_by) : job_(job), ui_(shown_by) {}

  void Show(MessageKind kind, const std::string& text) override { ShowDetailed(kind, text, {}); }
  void ShowDetailed(MessageKind kind, const std::string& text, const std::string& detail) override {
    if (OnWindowThread()) {
      Pass(kind, text, detail);
      return;
    }
    std::lock_guard lock(mutex_);
    held_.push_back({kind, text, detail});
  }

  bool AskYesNo(const std::string& text) override;

  // Shows the messages held back so far, in order (window's thread).
  void Flush() {
    // The queue is swapped out under the lock and shown outside it. A message box's event loop
    // then never runs while the mutex is held, and the worker can keep adding messages.
    std::vector<Held> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (const Held& h : held) Pass(h.kind, h.text, h.detail);
  }

  IMessageHelper& Ui() { return *ui_; }

 private:
  struct Held {
    MessageKind kind;
    std::string text;
    std::string detail;
  };
  // An empty detail goes through Show, so the helper sees ShowDetailed only when there is detail
  // to give.
  void Pass(MessageKind kind, const std::string& text, const std::string& detail) {
    if (detail.empty())
      ui_->Show(kind, text);
    else
      ui_->ShowDetailed(kind, text, detail);
  }
  TJob* job_;
  IMessageHelper* ui_;
  std::mutex mutex_;
  std::vector<Held> held_;
};

class TJob : public QObject {
 public:
  // The owner is reduced to its top-level window, which the event filter compares against;
  // messages_ keeps the helper installed now as the one that really shows messages.
  TJob(QWidget* owner, const QString& text, std::function<void(bool)> finished)
      : owner_(owner ? owner->window() : nullptr),
        text_(text),
        finished_(std::move(finished)),
        messages_(this, &Messages()) {
    show_timer_.setSingleShot(true);
    connect(&show_timer_, &QTimer::timeout, this, [this] { ShowDialog(); });
    connect(&poll_timer_, &QTimer::timeout, this, [this] { Poll(); });
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] { Ended(); });
  }

  void Run(std::function<void(const Progress&)> work) {
    g_job = this;
    previous_ = SetMessages(&messages_);
    // The window takes no input of its own while its job runs, also before the dialog shows.
    qApp->installEventFilter(this);
    show_timer_.start(g_show_delay_ms);
    poll_timer_.start(kPollMs);
    watcher_.setFuture(
        QtConcurrent::run([this, work = std::move(work), hook = g_worker_start_hook] {
          if (hook) hook();
          // Runs on the worker: it stores done and total in atomics for Poll, and throws Cancelled
          // once a cancel has been requested.
          const Progress progress = [this](std::uint64_t done, std::uint64_t total) {
            Report(done, total);
          };
          // Nothing may end the worker thread abnormally. The work reports its own failures;
          // one that escapes it is held back with its messages and shown after them.
          try {
            work(progress);
          } catch (const Cancelled&) {
            // The user's own choice: nothing to say.
          } catch (const std::exception& e) {
            messages_.ShowDetailed(MessageKind::Warning, kUnexpected, e.what());
          } catch (...) {
            messages_.Show(MessageKind::Warning, kUnexpected);  // no message to add
          }
        }));
  }

  // Only sets the atomic flag; the worker notices it at its next progress report.
  void Cancel() { cancel_requested_ = true; }

  // A question from the work: no progress dialog over it, and the messages held so far
  // come first.
  bool Ask(const std::string& text) {
    // paused_ keeps the show timer from putting the dialog back over the question; after the
    // answer, the timer restarts unless the job has ended.
    paused_ = true;
    show_timer_.stop();
    if (dialog_) dialog_->hide();
    messages_.Flush();
    const bool yes = messages_.Ui().AskYesNo(text);
    paused_ = false;
    if (!ended_) show_timer_.start(g_show_delay_ms);
    return yes;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::Close:
        // Input and close events are swallowed only for widgets in the owner's window; other
        // top-level windows, such as the progress dialog or a message box, still get them.
        if (watched->isWidgetType() && owner_ &&
            static_cast<QWidget*>(watched)->window() == owner_.data())
          return true;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Called from the worker; cancel_seen_ records that the cancel took effect, and Ended passes it
  // to the finished callback.
  void Report(std::uint64_t done, std::uint64_t total) {
    done_ = done;
    total_ = total;
    if (cancel_requested_) {
      cancel_seen_ = true;
      throw Cancelled();
    }
  }

  int Percent() const {
    // done is clamped to total, and a total of 0 reads as 0%; for example, 150 of 600 gives 25.
    const std::uint64_t total = total_, done = std::min<std::uint64_t>(done_, total);
    return total == 0 ? 0 : static_cast<int>(done * 100 / total);
  }

  void ShowDialog() {
    if (ended_ || paused_) return;
    if (!dialog_) {
      // The dialog is built on its first showing only, starting at the current percent; its Cancel
      // button calls Cancel on this job.
      dialog_ = new TProgressWindow(owner_.data(), text_, [this] { Cancel(); });
      dialog_->SetPercent(Percent());
    }
    dialog_->show();
    if (g_progress_hook) g_progress_hook(*dialog_);
  }

  void Poll() {
    // A hidden dialog is not updated, whether before the delay or during a question; the hook runs
    // only when the percent changes.
    if (!dialog_ || !dialog_->isVisible()) return;
    const int percent = Percent();
    if (percent == dialog_->Percent()) return;
    dialog_->SetPercent(percent);
    if (g_progress_hook) g_progress_hook(*dialog_);
  }

  void Ended() {
    ended_ = true;
    show_timer_.stop();
    poll_timer_.stop();
    qApp->removeEventFilter(this);
    // The dialog is gone before any message of its job appears.
    delete dialog_.data();
    SetMessages(previous_);
    messages_.Flush();
    // g_job is still set while finished_ runs, so a Start from inside the callback is refused.
    if (finished_) finished_(cancel_seen_);
    g_job = nullptr;
    // The delete is deferred because Ended runs inside this object's own watcher signal.
    deleteLater();
  }

  QPointer<QWidget> owner_;
  QString text_;
  std::function<void(bool)> finished_;
  TJobMessages messages_;
  IMessageHelper* previous_ = nullptr;
  QPointer<TProgressWindow> dialog_;
  QTimer show_timer_;
  QTimer poll_timer_;
  QFutureWatcher<void> watcher_;
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> cancel_requested_{false};
  std::atomic<bool> cancel_seen_{false};
  bool paused_ = false;
  bool ended_ = false;
};

bool TJobMessages::AskYesNo(const std::string& text) {
  if (OnWindowThread()) return ui_->AskYesNo(text);
  bool yes = false;
  // From the worker, the question is posted to the job's thread and the worker blocks until Ask
  // returns, so yes is written before it is read.
  QMetaObject::invokeMethod(
      job_, [&] { yes = job_->Ask(text); }, Qt::BlockingQueuedConnection);
  return yes;
}

}  // namespace

TProgressWindow::TProgressWindow(QWidget* owner, const QString& text,
                                 std::function<void()> on_cancel)
    : QDialog(owner), on_cancel_(std::move(on_cancel)) {
  setObjectName(QStringLiteral("progressDialog"));
  setWindowTitle(owner ? owner->window()->windowTitle() : QString());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowModality(Qt::WindowModal);

  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("progressLabel"));
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("progressCancel"));
  connect(cancel_, &QPushButton::clicked, this, &TProgressWindow::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

void TProgressWindow::SetPercent(int percent) { bar_->setValue(percent); }
int TProgressWindow::Percent() const { return bar_->value(); }
QString TProgressWindow::LabelText() const { return label_->text(); }

// The first Cancel disables the button and asks the job to stop; later clicks, Escape and close
// attempts do nothing more.
void TProgressWindow::reject() {
  // The dialog stays until the work has noticed and ended.
  if (!cancel_->isEnabled()) return;
  cancel_->setEnabled(false);
  if (on_cancel_) on_cancel_();
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
  // Closing from the title bar is refused and treated as Cancel.
  event->ignore();
  reject();
}

bool TBackgroundJob::Start(QWidget* owner, const QString& text,
                           std::function<void(const Progress&)> work,
                           std::function<void(bool)> finished) {
  // Only one job runs at a time; a second Start while one runs returns false and runs nothing.
  if (g_job) return false;
  auto* job = new TJob(owner, text, std::move(finished));
  job->Run(std::move(work));
  return true;
}

bool TBackgroundJob::Running() { return g_job != nullptr; }

void TBackgroundJob::WaitForIdle() {
  // The job's own timer keeps events coming, so waiting for more never stalls.
  while (g_job) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TBackgroundJob::CancelAndWait() {
  // The cancel takes effect only when the work next reports progress, and the wait lasts until the
  // job ends.
  if (g_job) g_job->Cancel();
  WaitForIdle();
}

void TBackgroundJob::SetWorkerStartHookForTesting(std::function<void()> hook) {
  g_worker_start_hook = std::move(hook);
}

void TBackgroundJob::SetShowDelayForTesting(int ms) { g_show_delay_ms = ms; }

void TBackgroundJob::SetProgressHookForTesting(std::function<void(TProgressWindow&)> hook) {
  g_progress_hook = std::move(hook);
}

}  // namespace qorva
