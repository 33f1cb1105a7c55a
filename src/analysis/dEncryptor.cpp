/*
 * Holds the loader's results and shows them in two client datasets: one row per holder report, and
 * the score rows per report. A load has two steps. First the file or stream is read, wrapped so
 * that a std::exception becomes a CannotAccess outcome. Then FinishLoad either records the failure
 * in last_error_ and warns, or takes the results, remembers the file and calls Publish. Publish
 * refills both datasets and gives the main window the software fields, the seal refusal and
 * whether encryption is allowed. The penalised-record queries and the CSV writer read only the
 * last successful results.
 */
#include "dEncryptor.h"

#include <w_dialog.h>

#include "PassRule.h"
#include "PenalisedRecordsCsv.h"
#include "ReportDisplay.h"

namespace qorva {

TdmEncryptor* dmEncryptor = nullptr;

namespace {

// Creates the field object for a defined column and applies the display width only when it is
// positive. The display format reaches numeric field types only, so string and boolean fields
// ignore it even when one is passed.
template <class F>
F* AddField(TClientDataSet& ds, const std::string& name, int display_width = 0,
            const char* display_format = nullptr, int size = 0) {
  F* f = ds.AddField<F>(name, size);
  if (display_width > 0) f->SetDisplayWidth(display_width);
  if constexpr (std::is_base_of_v<TNumericField, F>) {
    if (display_format) f->SetDisplayFormat(display_format);
  }
  return f;
}

}  // namespace

// The field definitions come first, and their order fixes the stored layout; the field objects are
// created afterwards in another order. cdsReports stays inactive until Publish creates it, while
// cdsReportScore is created here, so it is active and empty from the start.
TdmEncryptor::TdmEncryptor() {
  using T = TFieldType;
  // Stored layout: CashToRemit sits after NumOwners, the other money and share totals last.
  TFieldDefs& defs = cdsReports.FieldDefs;
  defs.Add("HolderName", T::ftString, 40);
  defs.Add("NumProps", T::ftInteger);
  defs.Add("NumOwners", T::ftInteger);
  defs.Add("CashToRemit", T::ftCurrency);
  defs.Add("SDBoxes", T::ftInteger);
  defs.Add("SummaryMatches", T::ftString, 10);
  defs.Add("FileScore", T::ftInteger);
  defs.Add("PassFail", T::ftBoolean);
  defs.Add("Holder_ID", T::ftInteger);
  defs.Add("NumRecCount", T::ftInteger);
  defs.Add("SumRecCount", T::ftInteger);
  defs.Add("SumProps", T::ftInteger);
  defs.Add("SumOwners", T::ftInteger);
  defs.Add("SumCashToRemit", T::ftCurrency);
  defs.Add("SharesToRemit", T::ftFloat);
  defs.Add("SumSharesToRemit", T::ftFloat);

  cdsReportsHolderName = AddField<TztStringField>(cdsReports, "HolderName", 40, nullptr, 40);
  cdsReportsNumProps = AddField<TIntegerField>(cdsReports, "NumProps", 10, kCountFormat);
  cdsReportsNumOwners = AddField<TIntegerField>(cdsReports, "NumOwners", 10, kCountFormat);
  cdsReportsSDBoxes = AddField<TIntegerField>(cdsReports, "SDBoxes", 10, kBoxCountFormat);
  cdsReportsSummaryMatches =
      AddField<TztStringField>(cdsReports, "SummaryMatches", 10, nullptr, 10);
  cdsReportsFileScore = AddField<TIntegerField>(cdsReports, "FileScore", 10);
  cdsReportsPassFail = AddField<TBooleanField>(cdsReports, "PassFail", 5);
  cdsReportsHolder_ID = AddField<TIntegerField>(cdsReports, "Holder_ID");
  cdsReportsNumRecCount = AddField<TIntegerField>(cdsReports, "NumRecCount");
  cdsReportsSumRecCount = AddField<TIntegerField>(cdsReports, "SumRecCount");
  cdsReportsSumProps = AddField<TIntegerField>(cdsReports, "SumProps", 0, kCountFormat);
  cdsReportsSumOwners = AddField<TIntegerField>(cdsReports, "SumOwners", 0, kCountFormat);
  cdsReportsCashToRemit = AddField<TCurrencyField>(cdsReports, "CashToRemit");
  cdsReportsSumCashToRemit = AddField<TCurrencyField>(cdsReports, "SumCashToRemit");
  cdsReportsSharesToRemit = AddField<TFloatField>(cdsReports, "SharesToRemit", 0, kSharesFormat);
  cdsReportsSumSharesToRemit =
      AddField<TFloatField>(cdsReports, "SumSharesToRemit", 0, kSharesFormat);

  TFieldDefs& score = cdsReportScore.FieldDefs;
  score.Add("Holder_ID", T::ftInteger);
  score.Add("Category", T::ftString, 55);
  score.Add("RecordsEvaluated", T::ftInteger);
  score.Add("RecordsPenalized", T::ftInteger);
  score.Add("MaxPenalty", T::ftInteger);
  score.Add("PenaltyAssessed", T::ftFloat);
  cdsReportScoreHolder_ID = AddField<TIntegerField>(cdsReportScore, "Holder_ID");
  cdsReportScoreCategory = AddField<TztStringField>(cdsReportScore, "Category", 0, nullptr, 55);
  cdsReportScoreRecordsEvaluated = AddField<TIntegerField>(cdsReportScore, "RecordsEvaluated");
  cdsReportScoreRecordsPenalized = AddField<TIntegerField>(cdsReportScore, "RecordsPenalized");
  cdsReportScoreMaxPenalty = AddField<TIntegerField>(cdsReportScore, "MaxPenalty");
  cdsReportScorePenaltyAssessed = AddField<TFloatField>(cdsReportScore, "PenaltyAssessed");
  // PenaltyAssessed is a fractional share of the maximum penalty, so it is the one float field
  // given its own precision.
  cdsReportScorePenaltyAssessed->SetPrecision(kPenaltyPrecision);

  // The bound controls never edit.
  dsReports.SetAutoEdit(false);
  dsReportScore.SetAutoEdit(false);
  cdsReportScore.CreateDataSet();
}

// FinishLoad and Publish both call this, so the score dataset is open even if it was closed after
// construction.
void TdmEncryptor::EnsureScoreDataSet() {
  if (!cdsReportScore.Active()) cdsReportScore.CreateDataSet();
}

// LineErrorText builds the box text around the line number, and the detail is passed separately to
// ShowWarning.
void TdmEncryptor::ErrorMsg(int LineNum, const std::string& Mesg, const std::string& detail) {
  ShowWarning(LineErrorText(LineNum, Mesg), detail);
}

void TdmEncryptor::Fail(std::optional<int> line, std::string message) {
  last_error_ = LoadError{line, std::move(message)};
}

namespace {

// The outcome of `read`; a failure that escapes it (memory running out) counts as input that
// cannot be read, with its reason.
template <class Read>
TLoadOutcome Guarded(Read&& read) {
  try {
    return read();
  } catch (const std::exception& e) {
    TLoadOutcome outcome;
    outcome.kind = TLoadOutcome::CannotAccess;
    outcome.detail = FailureDetail(e);
    return outcome;
  }
}

}  // namespace

// Static and reads no member, so it can run on a worker thread; the caller's progress callback
// reaches the loader inside TLoadOptions.
TLoadOutcome TdmEncryptor::ReadQORVAFile(const std::string& FileToLoad, const Progress& progress) {
  return Guarded([&] {
    TLoadOptions options;
    options.progress = progress;
    return LoadReportFile(FileToLoad, options);
  });
}

bool TdmEncryptor::LoadQORVAFile(const std::string& FileToLoad) {
  return FinishLoad(FileToLoad, ReadQORVAFile(FileToLoad, progress_));
}

// Same path as LoadQORVAFile, but reads an already open stream using the module's own progress
// callback.
bool TdmEncryptor::LoadQORVAStream(std::FILE* in, const std::string& name) {
  const bool loaded = FinishLoad(name, Guarded([&] {
                                   TLoadOptions options;
                                   options.progress = progress_;
                                   return LoadReportStream(in, 0, options);
                                 }));
  if (loaded) loaded_file_.clear();  // `name` only stands for the stream
  return loaded;
}

// Every outcome other than Loaded returns false before results_ is touched. A failed or cancelled
// load therefore leaves the previous results, the datasets and loaded_file_ as they were; only
// last_error_ and last_cancelled_ change. A cancel records an empty error and shows no box.
bool TdmEncryptor::FinishLoad(const std::string& FileToLoad, TLoadOutcome outcome) {
  last_cancelled_ = false;
  try {
    EnsureScoreDataSet();
    switch (outcome.kind) {
      case TLoadOutcome::Loaded:
        break;
      case TLoadOutcome::Cancelled:
        last_cancelled_ = true;
        Fail(std::nullopt, "");
        return false;
      case TLoadOutcome::LineError: {
        // The loader's line number is narrowed to int for the message and LoadError::line;
        // physical_line keeps its own count.
        const int line = static_cast<int>(outcome.line);
        Fail(line, outcome.message);
        last_error_->detail = outcome.detail;
        last_error_->physical_line = outcome.physical_line;
        last_error_->line_start = outcome.line_start;
        last_error_->line_cut = outcome.line_cut;
        ErrorMsg(line, outcome.message, outcome.detail);
        return false;
      }
      case TLoadOutcome::Empty:
      case TLoadOutcome::CannotAccess: {
        // Empty and CannotAccess share one box, whose text LoadFailureText builds from the outcome
        // and the file name.
        const std::string text = LoadFailureText(outcome, FileToLoad);
        Fail(std::nullopt, text);
        ShowWarning(text, outcome.detail);
        return false;
      }
    }
    // The results are moved in before Publish reads them, and clearing last_error_ makes
    // LastError() describe only the latest load.
    results_ = std::move(outcome.results);
    loaded_file_ = FileToLoad;
    last_error_.reset();
    Publish();
    return true;
  } catch (const std::exception& e) {
    // Nothing may escape the loader: memory running out is reported like a read failure,
    // and kept in LastError() even when the box itself cannot be shown.
    const std::string text = "Unable to access file \r\r" + FileToLoad + "\r";
    Fail(std::nullopt, text);
    last_error_->detail = FailureDetail(e);
    try {
      ShowWarning(text, last_error_->detail);
    } catch (const std::exception&) {
      // The failure is in LastError(); there is no other way left to say it.
    }
    return false;
  }
}

const std::vector<TPenalisedRecord>& TdmEncryptor::PenalisedRecords(int holder_id,
                                                                    int category) const {
  // A static empty vector lets an unknown report or category return a reference just as the real
  // case does.
  static const std::vector<TPenalisedRecord> kNone;
  const auto& all = results_.PenalisedRecords;
  // Holder ids count from 1, as Publish numbers them, so holder 1 is index 0. Ids past the loaded
  // reports, and categories outside 0-10, get the empty list.
  if (holder_id < 1 || static_cast<std::size_t>(holder_id) > all.size() || category < 0 ||
      category >= kScoreCategoryCount)
    return kNone;
  return all[static_cast<std::size_t>(holder_id) - 1][static_cast<std::size_t>(category)];
}

const std::vector<TPenalisedRecord>& TdmEncryptor::PenalisedRecords(
    int holder_id, std::string_view category) const {
  // ScoreCategoryOf gives -1 for unknown text, which the range check turns into the empty list.
  return PenalisedRecords(holder_id, ScoreCategoryOf(category));
}

// Delegates to the free function of the same name, passing the last successful results.
void TdmEncryptor::WritePenalisedRecordsCsv(std::ostream& out, int holder_id, int category) const {
  qorva::WritePenalisedRecordsCsv(out, results_, holder_id, category);
}

// The window labels are set first. Then both datasets are emptied and refilled with controls
// disabled, so bound grids redraw once, and First() puts each dataset on its opening row before
// controls return.
void TdmEncryptor::Publish() {
  if (main_window_) {
    main_window_->SetCreatorValue(results_.FileCreator);
    main_window_->SetVersionValue(results_.SoftwareVersion);
    main_window_->SetContactValue(results_.SoftwareContact);
  }

  if (!cdsReports.Active()) cdsReports.CreateDataSet();
  cdsReports.DisableControls();
  cdsReports.EmptyDataSet();
  const std::vector<TTempRecord>& reports = results_.TempArray;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const TTempRecord& r = reports[i];
    cdsReports.Append();
    cdsReports.FieldByName("HOLDERNAME")->SetAsString(r.HolderName);
    cdsReports.FieldByName("NUMPROPS")->SetAsInteger(r.NumProps);
    cdsReports.FieldByName("NUMOWNERS")->SetAsInteger(r.NumOwners);
    cdsReports.FieldByName("CASHTOREMIT")->SetAsCurrency(r.CashRemit);
    cdsReports.FieldByName("SHARESTOREMIT")->SetAsFloat(r.SharesRemit);
    cdsReports.FieldByName("SDBOXES")->SetAsInteger(r.SDBoxes);
    cdsReports.FieldByName("SUMMARYMATCHES")->SetAsString(SummaryText(r.SummaryMatches));
    // The grid shows the score rounded half to even, while SealRefusalOf and the pass rule judge
    // the unrounded r.Score.
    cdsReports.FieldByName("FILESCORE")->SetAsInteger(FileScore(r.Score));
    // Holder_ID is the report's position from 1 (the third report is 3), the number
    // PenalisedRecords expects.
    cdsReports.FieldByName("HOLDER_ID")->SetAsInteger(static_cast<std::int64_t>(i) + 1);
    cdsReports.FieldByName("SUMPROPS")->SetAsInteger(r.SumProps);
    cdsReports.FieldByName("SUMCASHTOREMIT")->SetAsCurrency(r.SumCashRemit);
    cdsReports.FieldByName("SUMSHARESTOREMIT")->SetAsFloat(r.SumSharesRemit);
    cdsReports.FieldByName("NUMRECCOUNT")->SetAsInteger(r.NumRecCount);
    cdsReports.FieldByName("SUMRECCOUNT")->SetAsInteger(r.SumRecCount);
    cdsReports.Post();
  }
  cdsReports.First();
  cdsReports.EnableControls();

  EnsureScoreDataSet();
  cdsReportScore.DisableControls();
  cdsReportScore.EmptyDataSet();
  for (const TTempReportScore& s : results_.TempReportScore) {
    cdsReportScore.Append();
    cdsReportScore.FieldByName("HOLDER_ID")->SetAsInteger(s.Holder_ID);
    // Category is a view into a static text, so it is copied into a string for the field.
    cdsReportScore.FieldByName("CATEGORY")->SetAsString(std::string(s.Category));
    cdsReportScore.FieldByName("RECORDSEVALUATED")->SetAsInteger(s.RecordsEvaluated);
    cdsReportScore.FieldByName("RECORDSPENALIZED")->SetAsInteger(s.RecordsPenalized);
    cdsReportScore.FieldByName("MAXPENALTY")->SetAsInteger(s.MaxPenalty);
    cdsReportScore.FieldByName("PENALTYASSESSED")->SetAsFloat(s.PenaltyAssessed);
    cdsReportScore.Post();
  }
  cdsReportScore.First();
  cdsReportScore.EnableControls();

  // A file without a single holder report has nothing to vouch for; it is never offered
  // for encryption, however vacuously "every report passes".
  if (main_window_) {
    // The refusal is set before the encrypt state, the order the window interface documents.
    main_window_->SetSealRefusal(SealRefusalOf(results_));
    main_window_->SetEncryptEnabled(FileMayBeEncrypted(results_));
  }
}

}  // namespace qorva
