#include "uVRXSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace qorva {
namespace {

// The vendor's settings in the user's native store: on Windows the real registry (under
// Wine, the test prefix's), emptied before and after each test; elsewhere a file in a
// temporary folder, so nothing here touches the real user's settings.
class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
#ifdef Q_OS_WIN
    RemoveStore();
#else
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
#endif
    FinalizeVRXSettings();
  }
  void TearDown() override {
    FinalizeVRXSettings();
#ifdef Q_OS_WIN
    RemoveStore();
#endif
  }

  static std::unique_ptr<QSettings> Store() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\TORMAL",
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "TORMAL");
#endif
  }
#ifdef Q_OS_WIN
  static QSettings Software() {
    return QSettings("HKEY_CURRENT_USER\\Software", QSettings::NativeFormat);
  }
  static void RemoveStore() { Software().remove("TORMAL"); }
  static bool StoreExists() { return Software().childGroups().contains("TORMAL"); }
  // Every value with its type and data.
  static QString Snapshot() {
    QString all;
    auto s = Store();
    for (const QString& k : s->allKeys())
      all += k + '=' + s->value(k).typeName() + ':' + s->value(k).toString() + '\n';
    return all;
  }
#else
  static bool StoreExists() { return QFile::exists(Store()->fileName()); }
  static QByteArray Snapshot() {
    QFile f(Store()->fileName());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
#endif

  QTemporaryDir dir;
};

TEST_F(SettingsStoreTest, ClearRemovesInBasketDefaultsWithEverythingBeneath) {
  {
    auto s = Store();
    s->setValue("InBasketDefaults/Folder", "in");
    s->setValue("InBasketDefaults/Sub/Deep/Value", 3);
    s->setValue("InBasketDefaults2/Keep", "sibling");
    s->setValue("Other/Keep", "sibling");
    s->setValue("InBasketDefaults", "a value beside the key");
  }
  InitVRXSettings();
  VRXSetting()->ClearinBasketDefaults();
  EXPECT_EQ(VRXSetting()->Key(), "\\Software\\TORMAL\\InBasketDefaults");

  auto s = Store();
  EXPECT_EQ(s->allKeys(),
            (QStringList{"InBasketDefaults", "InBasketDefaults2/Keep", "Other/Keep"}));
  EXPECT_EQ(s->childGroups(), (QStringList{"InBasketDefaults2", "Other"}));
  EXPECT_EQ(s->value("InBasketDefaults").toString(), "a value beside the key");
}

TEST_F(SettingsStoreTest, ClearWithoutTheKeyChangesNothing) {
  InitVRXSettings();
  VRXSetting()->ClearinBasketDefaults();
  FinalizeVRXSettings();  // a store that makes its key when closed shows it now
  EXPECT_FALSE(StoreExists());

  {
    auto s = Store();
    s->setValue("Other/Keep", "sibling");
    s->setValue("InBasketDefaults", "a value, not a key");
  }
  const auto before = Snapshot();
  VRXSetting()->ClearinBasketDefaults();
  FinalizeVRXSettings();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SettingsStoreTest, InstanceAfterShutDownIsANewOne) {
  TVRXSetting* first = VRXSetting();
  EXPECT_EQ(VRXSetting(), first);
  FinalizeVRXSettings();
  TVRXSetting* second = VRXSetting();
  ASSERT_NE(second, nullptr);
  second->ClearinBasketDefaults();  // usable, not freed
}

}  // namespace
}  // namespace qorva
