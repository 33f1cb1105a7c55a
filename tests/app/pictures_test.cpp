/*
 * Checks the drawn pictures: each listed picture must render at its design size at device pixel
 * ratios 1 and 2, the tick and cross must be mostly green and red, and the logo must keep its
 * shape in a square box. Every test calls App first so that one application object exists before
 * any pixmap is made. Share measures colour over opaque pixels only.
 */
#include "Pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

namespace qorva {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_windows_tests";
  static char* argv[] = {name, nullptr};
  // An application is created only when none exists yet, so every test in the process shares one;
  // argc and argv are static because QApplication needs them to stay valid while it lives.
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *static_cast<QApplication*>(QApplication::instance());
}

// Share of opaque pixels whose colour leans the given way.
double Share(const QImage& img, bool (*test)(QColor)) {
  int opaque = 0, hits = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QColor c = img.pixelColor(x, y);
      // Pixels below half alpha count as background and are left out of both counts.
      if (c.alpha() < 128) continue;
      ++opaque;
      hits += test(c) ? 1 : 0;
    }
  // An image without opaque pixels yields 0, so the "any pixel drawn" check at the end of the
  // first test fails for blank pixmaps.
  return opaque ? double(hits) / opaque : 0;
}

TEST(Pictures, EveryPictureRendersSharpAtDesignSizeAndDoubleDensity) {
  App();
  for (TPicture p : {TPicture::OpenFolder, TPicture::Padlock, TPicture::Tick, TPicture::Cross,
                     TPicture::Logo, TPicture::ProgramIcon}) {
    SCOPED_TRACE(PictureName(p).toStdString());
    QSize design = PictureDesignSize(p);
    for (qreal dpr : {1.0, 2.0}) {
      QPixmap pm = PicturePixmap(p, design, dpr);
      ASSERT_FALSE(pm.isNull());
      // For example, a 16 x 16 design at ratio 2 must come back as 32 x 32 device pixels.
      EXPECT_EQ(pm.size(), design * dpr);  // drawn at device resolution, not scaled up
      EXPECT_EQ(pm.deviceIndependentSize().toSize(), design);
      EXPECT_GT(Share(pm.toImage(), [](QColor) { return true; }), 0.0);
    }
    EXPECT_FALSE(PictureIcon(p).isNull());
  }
}

TEST(Pictures, TickIsGreenAndCrossIsRed) {
  App();
  QImage tick = PicturePixmap(TPicture::Tick, {16, 16}).toImage();
  QImage cross = PicturePixmap(TPicture::Cross, {16, 16}).toImage();
  auto green = [](QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; };
  auto red = [](QColor c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
  // At least 80% of the opaque pixels must pass: green must exceed red and blue by more than 40,
  // red must exceed green and blue by more than 60.
  EXPECT_GT(Share(tick, green), 0.8);
  EXPECT_GT(Share(cross, red), 0.8);
}

TEST(Pictures, LogoKeepsItsProportionsInAnotherBox) {
  App();
  QImage img = PicturePixmap(TPicture::Logo, {147, 147}).toImage();
  // 147 x 37 centred in a square: the band above and below stays empty.
  EXPECT_EQ(img.pixelColor(73, 5).alpha(), 0);
  // The empty band is (147 - 37) / 2 = 55 rows tall, so row 5 lies inside it, while the centre row
  // 73 falls within the logo.
  EXPECT_GT(img.pixelColor(73, 73).alpha(), 0);
}

}  // namespace
}  // namespace qorva
