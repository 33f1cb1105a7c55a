/*
 * Implements an in-memory table. TClientDataSet holds rows of TFieldValue variants, a visible_
 * list of the row indexes that pass an optional "field = whole number" filter, and a pending_ row
 * while one is being appended. TField objects read through their dataset by column number
 * (field_no_), converting the stored variant on the way out, and they write only into the pending
 * row. Each subclass chooses which From* conversions it accepts. CreateDataSet must bind fields to
 * columns before rows can be appended or browsed. Nested changes send bound TDataSource observers
 * a single Changing/Changed pair.
 */
#include "DataSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include "DisplayFormat.h"
#include "uTztStringField.h"

namespace qorva {

namespace {

// This default-constructed value is what the code treats as null. Value() and ValueAt() hand out a
// reference to it when no stored value exists.
const TFieldValue kNull{};

// Folds only ASCII A–Z and ignores the locale, so SameText matches case-insensitively for those
// letters only.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trimmed(const std::string& s) { return std::string(TrimBlanks(s)); }

// Gives the type name used in ConversionError messages. ftString and ftFixedChar both read as
// "text".
const char* TypeName(TFieldType t) {
  switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
      return "text";
    case TFieldType::ftInteger:
      return "whole number";
    case TFieldType::ftBoolean:
      return "Boolean";
    case TFieldType::ftCurrency:
      return "currency";
    case TFieldType::ftFloat:
      return "number";
  }
  return "value";
}

// CreateDataSet uses this to let a field bind to a definition. The two text types match each
// other; every other type must match exactly.
bool Compatible(TFieldType a, TFieldType b) {
  auto text = [](TFieldType t) {
    return t == TFieldType::ftString || t == TFieldType::ftFixedChar;
  };
  return a == b || (text(a) && text(b));
}

// A function-local static, built on first use. SetDefaultFieldClass may replace an entry, and
// DefaultFieldClass uses at(), which throws std::out_of_range for a type with no entry.
std::map<TFieldType, TFieldFactory>& Factories() {
  static std::map<TFieldType, TFieldFactory> factories = {
      {TFieldType::ftString, [](int size) { return std::make_unique<TztStringField>(size); }},
      {TFieldType::ftFixedChar, [](int size) { return std::make_unique<TztStringField>(size); }},
      {TFieldType::ftInteger, [](int) { return std::make_unique<TIntegerField>(); }},
      {TFieldType::ftBoolean, [](int) { return std::make_unique<TBooleanField>(); }},
      {TFieldType::ftCurrency, [](int) { return std::make_unique<TCurrencyField>(); }},
      {TFieldType::ftFloat, [](int) { return std::make_unique<TFloatField>(); }},
  };
  return factories;
}

}  // namespace

// Compares lengths first, then each character after ASCII case folding, so "Qty" equals "QTY".
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

void SetDefaultFieldClass(TFieldType type, TFieldFactory factory) {
  Factories()[type] = std::move(factory);
}

TFieldFactory DefaultFieldClass(TFieldType type) { return Factories().at(type); }

// ---------------------------------------------------------------------------------------
// TField

TField::TField(TFieldType type, int size) : data_type_(type), size_(size) {}

TField::~TField() = default;

// Finds the field's position in the dataset's fields_ list by pointer, or -1 when the field is
// detached. This can differ from field_no_, which is the field's column in a row.
int TField::Index() const {
  if (!dataset_) return -1;
  for (int i = 0; i < dataset_->FieldCount(); ++i)
    if (dataset_->Fields(i) == this) return i;
  return -1;
}

// While a row is being appended, this reads the pending row; otherwise it reads the current
// visible row. A detached field, or one with no row, reads as null.
const TFieldValue& TField::Value() const {
  const TFieldValue* v = dataset_ ? dataset_->CurrentValue(field_no_) : nullptr;
  return v ? *v : kNull;
}

const TFieldValue& TField::ValueAt(int row) const {
  const TFieldValue* v = dataset_ ? dataset_->ValueAt(row, field_no_) : nullptr;
  return v ? *v : kNull;
}

std::string TField::TextOf(const TFieldValue& v) const {
  return std::holds_alternative<std::monostate>(v) ? std::string() : GetAsString(v);
}

std::string TField::DisplayOf(const TFieldValue& v) const {
  return std::holds_alternative<std::monostate>(v) ? std::string() : GetDisplayText(v);
}

namespace {

// A double is rounded by nearbyint, to nearest and half to even in the default rounding mode. NaN
// and magnitudes of 2^31 or more give 0, as do text and null.
std::int32_t IntegerOf(const TFieldValue& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d) && std::fabs(*d) < 2147483648.0)
      return static_cast<std::int32_t>(std::nearbyint(*d));
    return 0;
  }
  if (auto* c = std::get_if<Currency>(&v)) {
    // Money reaches far beyond 32 bits; out of range reads as 0, as a double does.
    const double r = std::nearbyint(c->ToDouble());
    if (std::fabs(r) < 2147483648.0) return static_cast<std::int32_t>(r);
    return 0;
  }
  return 0;
}

// Text and null read as 0.
double FloatOf(const TFieldValue& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* c = std::get_if<Currency>(&v)) return c->ToDouble();
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

// The int32 is promoted to 64 bits before the multiply, and 2^31 × 10000 stays far below 2^63, so
// this cannot overflow. A double that FromDouble refuses, such as NaN, reads as 0.
Currency CurrencyOf(const TFieldValue& v) {
  if (auto* c = std::get_if<Currency>(&v)) return *c;
  if (auto* i = std::get_if<std::int32_t>(&v)) return Currency::FromUnits(*i * Currency::kScale);
  if (auto* d = std::get_if<double>(&v)) {
    try {
      return Currency::FromDouble(*d);
    } catch (const Error&) {
      return Currency();
    }
  }
  return Currency();
}

// Only bool and int32 are recognised. Doubles, currency and text all read as false.
bool BooleanOf(const TFieldValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i != 0;
  return false;
}

}  // namespace

bool TField::IsNull() const { return std::holds_alternative<std::monostate>(Value()); }
std::string TField::AsString() const { return TextOf(Value()); }
std::string TField::DisplayText() const { return DisplayOf(Value()); }
std::int32_t TField::AsInteger() const { return IntegerOf(Value()); }
double TField::AsFloat() const { return FloatOf(Value()); }
Currency TField::AsCurrency() const { return CurrencyOf(Value()); }
bool TField::AsBoolean() const { return BooleanOf(Value()); }

// Here row is a position among the visible rows, not an index into all stored rows.
bool TField::IsNullAt(int row) const {
  return std::holds_alternative<std::monostate>(ValueAt(row));
}
std::string TField::AsStringAt(int row) const { return TextOf(ValueAt(row)); }
std::string TField::DisplayTextAt(int row) const { return DisplayOf(ValueAt(row)); }
std::int32_t TField::AsIntegerAt(int row) const { return IntegerOf(ValueAt(row)); }
double TField::AsFloatAt(int row) const { return FloatOf(ValueAt(row)); }
Currency TField::AsCurrencyAt(int row) const { return CurrencyOf(ValueAt(row)); }
bool TField::AsBooleanAt(int row) const { return BooleanOf(ValueAt(row)); }

// Writes are allowed only during an append, and only for a field bound to a column. Append sized
// pending_ to one slot per column, so field_no_ indexes it.
void TField::Store(TFieldValue v) {
  if (!dataset_ || dataset_->State() != TDataSetState::dsInsert || field_no_ < 0)
    throw EDatabaseError("Cannot set field \"" + field_name_ + "\": no row is being appended.");
  dataset_->pending_[static_cast<std::size_t>(field_no_)] = std::move(v);
}

// Each setter runs the subclass's conversion first, so a rejected value throws before the pending
// row changes.
void TField::SetAsString(const std::string& v) { Store(FromString(v)); }
void TField::SetAsInteger(std::int64_t v) { Store(FromInteger(v)); }
void TField::SetAsFloat(double v) { Store(FromFloat(v)); }
void TField::SetAsCurrency(Currency v) { Store(FromCurrency(v)); }
void TField::SetAsBoolean(bool v) { Store(FromBoolean(v)); }
void TField::Clear() { Store(TFieldValue{}); }

// Always throws EDatabaseError. The message names the value, the type and the field.
void TField::ConversionError(const std::string& what) const {
  throw EDatabaseError(what + " is not a valid " + TypeName(data_type_) + " for field \"" +
                       field_name_ + "\".");
}

// The base class accepts no conversion, and subclasses override the ones they support.
// TBooleanField, for example, has no FromFloat or FromCurrency, so those calls land here and
// throw.
TFieldValue TField::FromString(const std::string& v) const { ConversionError("\"" + v + "\""); }
TFieldValue TField::FromInteger(std::int64_t v) const { ConversionError(std::to_string(v)); }
TFieldValue TField::FromFloat(double v) const { ConversionError(FormatGeneral(v, 15)); }
TFieldValue TField::FromCurrency(Currency v) const { ConversionError(v.ToString()); }
TFieldValue TField::FromBoolean(bool v) const { ConversionError(v ? "True" : "False"); }

// ---------------------------------------------------------------------------------------
// String

std::string TStringField::GetAsString(const TFieldValue& v) const {
  // A variant that holds no string reads as empty text.
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}
// The stored text is kept whole, even beyond Size: nothing read is ever cut off.
TFieldValue TStringField::FromString(const std::string& v) const { return v; }
TFieldValue TStringField::FromInteger(std::int64_t v) const { return std::to_string(v); }
// A float is written with precision 15, and currency as its plain ToString text, such as "1234.5".
TFieldValue TStringField::FromFloat(double v) const { return FormatGeneral(v, 15); }
TFieldValue TStringField::FromCurrency(Currency v) const { return v.ToString(); }
TFieldValue TStringField::FromBoolean(bool v) const { return std::string(v ? "True" : "False"); }

// ---------------------------------------------------------------------------------------
// Numbers

TNumericField::TNumericField(TFieldType type) : TField(type, 0) {
  // Numeric fields are right-justified by default.
  SetAlignment(TAlignment::taRightJustify);
}

// Goes through IntegerOf, so a stored double or currency shows rounded to a whole number.
std::string TIntegerField::GetAsString(const TFieldValue& v) const {
  return std::to_string(IntegerOf(v));
}

std::string TIntegerField::GetDisplayText(const TFieldValue& v) const {
  if (DisplayFormat().empty()) return GetAsString(v);
  return FormatFloat(DisplayFormat(), DecimalValue::FromInteger(IntegerOf(v)));
}

// Blank text stores null. A leading "+" is skipped because from_chars rejects it. The whole
// trimmed text must be consumed, so "12x" fails.
TFieldValue TIntegerField::FromString(const std::string& v) const {
  const std::string t = Trimmed(v);
  if (t.empty()) return TFieldValue{};
  std::int64_t n = 0;
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) ConversionError("\"" + v + "\"");
  // Parsing into 64 bits lets FromInteger apply the 32-bit range, so "3000000000" fails there.
  return FromInteger(n);
}

TFieldValue TIntegerField::FromInteger(std::int64_t v) const {
  if (v < INT32_MIN || v > INT32_MAX) ConversionError(std::to_string(v));
  return static_cast<std::int32_t>(v);
}

// Nearest whole number, a half going to the even neighbour (74.5 -> 74, 75.5 -> 76).
TFieldValue TIntegerField::FromFloat(double v) const {
  const double r = std::nearbyint(v);
  // NaN and infinities are refused. The range is checked after rounding, so 2147483647.4 passes.
  if (!std::isfinite(r) || r < INT32_MIN || r > INT32_MAX) ConversionError(FormatGeneral(v, 15));
  return static_cast<std::int32_t>(r);
}

// C++ division truncates toward zero, so rest carries the sign of the units. Units 25000 (2.5)
// give whole 2 and rest 5000; twice equals the scale and 2 is even, so the result stays 2. Units
// -35000 give whole -3; it is odd, so it moves to -4.
TFieldValue TIntegerField::FromCurrency(Currency v) const {
  // Nearest, a half to even, worked on the exact units.
  std::int64_t whole = v.Units() / Currency::kScale;
  const std::int64_t rest = v.Units() % Currency::kScale;
  const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
  const int dir = rest < 0 ? -1 : 1;
  if (twice > Currency::kScale || (twice == Currency::kScale && whole % 2 != 0)) whole += dir;
  return FromInteger(whole);
}

std::string TCurrencyField::GetAsString(const TFieldValue& v) const {
  return CurrencyOf(v).ToString();
}

// Without a picture format money shows in the currency format, US style: "$1,234.56".
std::string TCurrencyField::GetDisplayText(const TFieldValue& v) const {
  if (DisplayFormat().empty()) return FormatCurrency(CurrencyOf(v));
  return FormatFloat(DisplayFormat(), DecimalValue::FromCurrency(CurrencyOf(v)));
}

// Blank text stores null. Parse trims the text itself, and any other text it cannot read is
// reported with its original spelling.
TFieldValue TCurrencyField::FromString(const std::string& v) const {
  if (Trimmed(v).empty()) return TFieldValue{};
  auto c = Currency::Parse(v);
  if (!c) ConversionError("\"" + v + "\"");
  return *c;
}

TFieldValue TCurrencyField::FromInteger(std::int64_t v) const {
  std::int64_t units = 0;
  // Whole numbers become units by multiplying by 10000. A product beyond 64 bits is a conversion
  // error.
  if (__builtin_mul_overflow(v, Currency::kScale, &units)) ConversionError(std::to_string(v));
  return Currency::FromUnits(units);
}

TFieldValue TCurrencyField::FromFloat(double v) const {
  try {
    return Currency::FromDouble(v);
  } catch (const Error&) {
    // NaN, infinities and out-of-range values from FromDouble are reported as this field's
    // conversion error.
    ConversionError(FormatGeneral(v, 15));
  }
}

TFieldValue TCurrencyField::FromCurrency(Currency v) const { return v; }

std::string TFloatField::GetAsString(const TFieldValue& v) const {
  return FormatGeneral(FloatOf(v), 15);
}

std::string TFloatField::GetDisplayText(const TFieldValue& v) const {
  // Without a format, the text uses this field's precision_; GetAsString always uses 15.
  if (DisplayFormat().empty()) return FormatGeneral(FloatOf(v), precision_);
  return FormatFloat(DisplayFormat(), FloatOf(v));
}

TFieldValue TFloatField::FromString(const std::string& v) const {
  const std::string t = Trimmed(v);
  if (t.empty()) return TFieldValue{};
  double d = 0;
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  // from_chars also reads forms such as "1e3", "inf" and "nan". The isfinite test then refuses the
  // last two.
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), d);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d))
    ConversionError("\"" + v + "\"");
  return d;
}

// A 64-bit value above 2^53 may lose low digits in the double.
TFieldValue TFloatField::FromInteger(std::int64_t v) const { return static_cast<double>(v); }
TFieldValue TFloatField::FromFloat(double v) const { return v; }
TFieldValue TFloatField::FromCurrency(Currency v) const { return v.ToDouble(); }

// ---------------------------------------------------------------------------------------
// Boolean

std::string TBooleanField::GetAsString(const TFieldValue& v) const {
  return BooleanOf(v) ? "True" : "False";
}

// Accepted words are matched ignoring ASCII case, so "YES" and "t" are true and "0" is false.
// Anything else, such as "2", throws.
TFieldValue TBooleanField::FromString(const std::string& v) const {
  const std::string t = Trimmed(v);
  if (t.empty()) return TFieldValue{};
  for (const char* yes : {"true", "t", "yes", "y", "1"})
    if (SameText(t, yes)) return true;
  for (const char* no : {"false", "f", "no", "n", "0"})
    if (SameText(t, no)) return false;
  ConversionError("\"" + v + "\"");
}

// Any nonzero integer is true.
TFieldValue TBooleanField::FromInteger(std::int64_t v) const { return v != 0; }
TFieldValue TBooleanField::FromBoolean(bool v) const { return v; }

// ---------------------------------------------------------------------------------------
// Field definitions

void TFieldDefs::Add(const std::string& name, TFieldType type, int size) {
  // Names must be unique ignoring ASCII case, so adding "AMOUNT" after "Amount" throws.
  if (name.empty()) throw EDatabaseError("A field definition needs a name.");
  if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name \"" + name + "\".");
  defs_.push_back({name, type, size});
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (SameText(defs_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TClientDataSet* dataset) { SetDataSet(dataset); }

// Observers are not told: they may be gone already.
TDataSource::~TDataSource() {
  if (dataset_) std::erase(dataset_->sources_, this);
}

// Observers hear Changing before the switch and Changed after, including a switch to or from null.
// The source registers in the dataset's sources_ so the dataset can notify it and clear its
// pointer when destroyed.
void TDataSource::SetDataSet(TClientDataSet* dataset) {
  if (dataset == dataset_) return;
  NotifyChanging();
  if (dataset_) std::erase(dataset_->sources_, this);
  dataset_ = dataset;
  if (dataset_) dataset_->sources_.push_back(this);
  NotifyChanged();
}

// Null and already-registered observers are ignored, so each observer is told once per event.
void TDataSource::AddObserver(IDataSetObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TDataSource::RemoveObserver(IDataSetObserver* observer) { std::erase(observers_, observer); }

// Copies: an observer may remove itself while being told.
void TDataSource::NotifyChanging() {
  for (IDataSetObserver* o : std::vector(observers_)) o->DataSetChanging();
}
void TDataSource::NotifyChanged() {
  for (IDataSetObserver* o : std::vector(observers_)) o->DataSetChanged();
}
void TDataSource::NotifyCurrentRow(int row) {
  for (IDataSetObserver* o : std::vector(observers_)) o->CurrentRowChanged(row);
}

// ---------------------------------------------------------------------------------------
// TClientDataSet

// Brackets one change: bound controls hear Changing before and Changed after, unless
// controls are disabled (then the disabled stretch is the bracket).
class TClientDataSet::ChangeScope {
 public:
  // BeginChange and EndChange are paired through the constructor and destructor. A throw inside
  // the bracket still ends it and keeps in_change_ balanced.
  explicit ChangeScope(TClientDataSet& ds) : ds_(ds) { ds_.BeginChange(); }
  ~ChangeScope() { ds_.EndChange(); }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  TClientDataSet& ds_;
};

TClientDataSet::TClientDataSet(const std::string& name) : name_(name) {}

// Clears each source's back-pointer, so a source destroyed later does not reach into a destroyed
// dataset.
TClientDataSet::~TClientDataSet() {
  for (TDataSource* s : sources_) s->dataset_ = nullptr;
}

// Only the outermost change tells sources, and only while controls are enabled. It loops over a
// copy so a source that detaches during the call does not disturb the loop.
void TClientDataSet::BeginChange() {
  if (in_change_++ == 0 && disable_count_ == 0)
    for (TDataSource* s : std::vector(sources_)) s->NotifyChanging();
}

void TClientDataSet::EndChange() {
  if (--in_change_ == 0 && disable_count_ == 0)
    for (TDataSource* s : std::vector(sources_)) s->NotifyChanged();
}

// Fields are refused when null, unnamed, duplicated ignoring case, or added to an open dataset.
// The dataset takes ownership. The component name defaults to the dataset name plus the field
// name, so "Orders" and "Total" give "OrdersTotal".
TField* TClientDataSet::AdoptField(std::unique_ptr<TField> field, const std::string& field_name) {
  if (!field) throw EDatabaseError("No field object given.");
  if (Active()) throw EDatabaseError("Cannot add field \"" + field_name + "\" to an open dataset.");
  if (field_name.empty()) throw EDatabaseError("A field needs a name.");
  if (FindField(field_name))
    throw EDatabaseError("Duplicate field name \"" + field_name + "\" in " + name_ + ".");
  field->field_name_ = field_name;
  if (field->name_.empty()) field->name_ = name_ + field_name;
  field->dataset_ = this;
  persistent_fields_ = true;
  fields_.push_back(std::move(field));
  return fields_.back().get();
}

TField* TClientDataSet::Fields(int i) const {
  return i >= 0 && i < FieldCount() ? fields_[static_cast<std::size_t>(i)].get() : nullptr;
}

// Returns the first field whose name matches ignoring ASCII case, or nullptr.
TField* TClientDataSet::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField* TClientDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(name_ + ": field \"" + name + "\" not found.");
  return f;
}

void TClientDataSet::CheckActive(const char* operation) const {
  if (!Active())
    throw EDatabaseError(std::string("Cannot ") + operation + " " + name_ +
                         ": the dataset is not active.");
}

// Builds the column layout from FieldDefs, or from the existing fields when there are no
// definitions. Each existing field is then bound to its column by name and checked for a
// compatible type. Calling this again while active discards every row and any pending append.
void TClientDataSet::CreateDataSet() {
  // Work out the layout and the binding first, so that a failure changes nothing.
  std::vector<TFieldDef> layout;
  for (int i = 0; i < FieldDefs.Count(); ++i) layout.push_back(FieldDefs[i]);
  if (layout.empty())
    for (const auto& f : fields_) layout.push_back({f->FieldName(), f->DataType(), f->Size()});
  if (layout.empty()) throw EDatabaseError("Cannot create " + name_ + ": it has no fields.");

  // Name lookup ignores case, so a field "qty" binds to a definition "Qty".
  auto column_of = [&](const std::string& name) {
    for (std::size_t i = 0; i < layout.size(); ++i)
      if (SameText(layout[i].Name, name)) return static_cast<int>(i);
    return -1;
  };
  // binding[i] is the layout column of fields_[i]. The loop below fills it for fields made here.
  std::vector<int> binding;
  for (const auto& f : fields_) {
    const int col = column_of(f->FieldName());
    if (col < 0)
      throw EDatabaseError(name_ + ": field \"" + f->FieldName() + "\" has no definition.");
    if (!Compatible(f->DataType(), layout[static_cast<std::size_t>(col)].DataType))
      throw EDatabaseError(name_ + ": field \"" + f->FieldName() +
                           "\" does not match the type of its definition.");
    binding.push_back(col);
  }

  // Notifications begin only after validation has passed.
  ChangeScope change(*this);
  if (fields_.empty()) {
    // Fields made from definitions alone take the default class of their type; once made
    // they stay, so pointers to them remain valid across later creations.
    for (std::size_t i = 0; i < layout.size(); ++i) {
      std::unique_ptr<TField> f = DefaultFieldClass(layout[i].DataType)(layout[i].Size);
      // A size of zero or less leaves the field at whatever size the factory gave it.
      if (layout[i].Size > 0) f->SetSize(layout[i].Size);
      f->field_name_ = layout[i].Name;
      f->name_ = name_ + layout[i].Name;
      f->dataset_ = this;
      fields_.push_back(std::move(f));
      binding.push_back(static_cast<int>(i));
    }
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->field_no_ = binding[i];
  // The filter's column is resolved against the new layout. If its field is missing, the column
  // stays -1 and a filtered dataset shows no rows.
  filter_field_no_ = filter_ ? column_of(filter_->field_name) : -1;
  layout_ = std::move(layout);
  rows_.clear();
  pending_.clear();
  state_ = TDataSetState::dsBrowse;
  RebuildVisible();
}

// Switching off drops rows and the pending append but keeps the fields, their bindings and
// layout_.
void TClientDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    CreateDataSet();
    return;
  }
  ChangeScope change(*this);
  rows_.clear();
  visible_.clear();
  pending_.clear();
  state_ = TDataSetState::dsInactive;
  current_ = -1;
  eof_ = bof_ = true;
}

// Drops every row and any pending append, and the dataset stays active.
void TClientDataSet::EmptyDataSet() {
  CheckActive("empty");
  ChangeScope change(*this);
  rows_.clear();
  visible_.clear();
  pending_.clear();
  state_ = TDataSetState::dsBrowse;
  current_ = -1;
  eof_ = bof_ = true;
}

// An earlier unposted append is posted first, so two Appends in a row keep the first row. The new
// pending row holds one null per column.
void TClientDataSet::Append() {
  CheckActive("append to");
  PostPending();
  pending_.assign(layout_.size(), TFieldValue{});
  state_ = TDataSetState::dsInsert;
}

void TClientDataSet::PostPending() {
  if (state_ == TDataSetState::dsInsert) Post();
}

// Does nothing outside an append. A new row that fails the active filter is stored but not shown,
// and the cursor stays where it was.
void TClientDataSet::Post() {
  CheckActive("post to");
  if (state_ != TDataSetState::dsInsert) return;
  ChangeScope change(*this);
  rows_.push_back(std::move(pending_));
  pending_.clear();
  state_ = TDataSetState::dsBrowse;
  if (PassesFilter(rows_.back())) {
    visible_.push_back(static_cast<int>(rows_.size()) - 1);
    // The cursor is set directly, not through SetCurrent, so the Changed from this bracket is the
    // only notice observers get.
    current_ = static_cast<int>(visible_.size()) - 1;
    eof_ = bof_ = false;
  }
}

// Discards the pending row without telling any observer.
void TClientDataSet::Cancel() {
  if (state_ != TDataSetState::dsInsert) return;
  pending_.clear();
  state_ = TDataSetState::dsBrowse;
}

// Counts only the visible rows, and 0 when inactive.
int TClientDataSet::RecordCount() const { return Active() ? static_cast<int>(visible_.size()) : 0; }

// Row changes are reported only outside a change bracket and while controls are enabled. Inside a
// bracket, the closing Changed covers the move.
void TClientDataSet::SetCurrent(int row) {
  if (row == current_) return;
  current_ = row;
  if (disable_count_ == 0 && in_change_ == 0)
    for (TDataSource* s : std::vector(sources_)) s->NotifyCurrentRow(row);
}

// row is a visible position. One out of range returns false and changes nothing.
bool TClientDataSet::SetCurrentRow(int row) {
  if (!Active() || row < 0 || row >= RecordCount()) return false;
  PostPending();
  eof_ = bof_ = false;
  SetCurrent(row);
  return true;
}

// On an empty view the cursor becomes -1, and both Eof and Bof are set.
void TClientDataSet::First() {
  CheckActive("move in");
  PostPending();
  bof_ = true;
  eof_ = visible_.empty();
  SetCurrent(visible_.empty() ? -1 : 0);
}

// At the last row, this sets eof_ without moving. With 3 rows and current_ 2, it stays at 2 with
// Eof true.
void TClientDataSet::Next() {
  CheckActive("move in");
  PostPending();
  bof_ = false;
  if (current_ + 1 < RecordCount()) {
    eof_ = false;
    SetCurrent(current_ + 1);
  } else {
    eof_ = true;
  }
}

bool TClientDataSet::Eof() const { return !Active() || eof_; }

// A filter applies only when filtered_ is set and a parsed filter exists. Only an int32 equal to
// the filter value passes, so null cells and cells of any other type never match.
bool TClientDataSet::PassesFilter(const std::vector<TFieldValue>& row) const {
  if (!filtered_ || !filter_) return true;
  if (filter_field_no_ < 0 || filter_field_no_ >= static_cast<int>(row.size())) return false;
  const auto* v = std::get_if<std::int32_t>(&row[static_cast<std::size_t>(filter_field_no_)]);
  return v && *v == filter_->value;
}

// Rebuilding always puts the cursor back on the first visible row.
void TClientDataSet::RebuildVisible() {
  visible_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (PassesFilter(rows_[i])) visible_.push_back(static_cast<int>(i));
  current_ = visible_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = visible_.empty();
}

// Accepts a name, either bracketed or made of letters, digits and "_", then "=", then a whole
// number, with blanks allowed around "=". "[Qty] = 5" gives {"Qty", 5}. The name is looked up in
// fields first, then in FieldDefs, and only whole-number fields are allowed.
TClientDataSet::ParsedFilter TClientDataSet::ParseFilter(const std::string& text) const {
  auto fail = [&](const std::string& why) -> EDatabaseError {
    return EDatabaseError("Invalid filter \"" + text + "\" for " + name_ + ": " + why);
  };
  const std::string_view s = TrimBlanks(text);
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  };
  std::string field;
  if (i < s.size() && s[i] == '[') {  // a bracketed name, as filter texts allow
    const std::size_t close = s.find(']', i);
    if (close == std::string_view::npos) throw fail("missing \"]\".");
    field = std::string(s.substr(i + 1, close - i - 1));
    i = close + 1;
  } else {
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
      field += s[i++];
  }
  if (field.empty()) throw fail("expected a field name, then \"=\" and a whole number.");
  skip_blanks();
  if (i >= s.size() || s[i] != '=') throw fail("expected \"=\" after the field name.");
  ++i;
  skip_blanks();
  const std::string_view number = s.substr(i);
  std::int64_t value = 0;
  // A "+" is skipped because from_chars does not accept it; a "-" is left for from_chars to read.
  const char* begin = number.data() + (!number.empty() && number[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, number.data() + number.size(), value);
  // Trailing text such as "5x" fails here, because the number must reach the end.
  if (number.empty() || ec == std::errc::invalid_argument || end != number.data() + number.size())
    throw fail("expected a whole number after \"=\".");
  // Values beyond 64 bits, and values outside 32 bits, are both rejected.
  if (ec == std::errc::result_out_of_range || value < INT32_MIN || value > INT32_MAX)
    throw fail("the number is out of range.");

  TFieldType type;
  std::string canonical;
  if (const TField* f = FindField(field)) {
    type = f->DataType();
    // Returns the stored spelling, so a filter on "qty" records "Qty".
    canonical = f->FieldName();
  } else if (const int d = FieldDefs.IndexOf(field); d >= 0) {
    type = FieldDefs[d].DataType;
    canonical = FieldDefs[d].Name;
  } else {
    throw fail("there is no field \"" + field + "\".");
  }
  if (type != TFieldType::ftInteger)
    throw fail("\"" + canonical + "\" is not a whole-number field.");
  return {canonical, static_cast<std::int32_t>(value)};
}

// Parsing happens before the change bracket, so invalid text throws and leaves the old filter in
// place. Blank text clears the filter. The column stays -1 until a layout exists, and
// CreateDataSet resolves it again.
void TClientDataSet::SetFilter(const std::string& text) {
  std::optional<ParsedFilter> parsed;
  if (!TrimBlanks(text).empty()) parsed = ParseFilter(text);
  ChangeScope change(*this);
  filter_text_ = text;
  filter_ = std::move(parsed);
  filter_field_no_ = -1;
  if (filter_)
    for (std::size_t i = 0; i < layout_.size(); ++i)
      if (SameText(layout_[i].Name, filter_->field_name)) filter_field_no_ = static_cast<int>(i);
  if (Active()) {
    PostPending();
    RebuildVisible();
  }
}

// Setting the same value again does nothing. Otherwise the visible rows are rebuilt when the
// dataset is active.
void TClientDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  ChangeScope change(*this);
  filtered_ = filtered;
  if (Active()) {
    PostPending();
    RebuildVisible();
  }
}

// The first disable sends Changing, unless a change bracket already sent it. Together, the two
// counters match one Changing with one Changed, sent when both return to zero.
void TClientDataSet::DisableControls() {
  if (disable_count_++ == 0 && in_change_ == 0)
    for (TDataSource* s : std::vector(sources_)) s->NotifyChanging();
}

// Extra enables are ignored. The last one sends Changed if no change bracket is still open.
void TClientDataSet::EnableControls() {
  if (disable_count_ == 0) return;
  if (--disable_count_ == 0 && in_change_ == 0)
    for (TDataSource* s : std::vector(sources_)) s->NotifyChanged();
}

// During an append, this reads the pending row, so a field shows what was just set before it is
// posted.
const TFieldValue* TClientDataSet::CurrentValue(int field_no) const {
  if (state_ == TDataSetState::dsInsert) {
    if (field_no < 0 || field_no >= static_cast<int>(pending_.size())) return nullptr;
    return &pending_[static_cast<std::size_t>(field_no)];
  }
  return ValueAt(current_, field_no);
}

// Maps the visible position through visible_ to the stored row. It returns nullptr when the
// dataset is inactive or the row or column is out of range.
const TFieldValue* TClientDataSet::ValueAt(int row, int field_no) const {
  if (!Active() || row < 0 || row >= static_cast<int>(visible_.size()) || field_no < 0)
    return nullptr;
  const auto& r = rows_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(row)])];
  return field_no < static_cast<int>(r.size()) ? &r[static_cast<std::size_t>(field_no)] : nullptr;
}

}  // namespace qorva
