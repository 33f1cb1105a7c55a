/*
 * Finds PNG renderings of a picture in the :/pictures resource, named <name>-<width>x<height>.png.
 * It takes the one made for the exact device-pixel box, else the largest. PicturePixmap scales
 * that image when needed, centres it on a transparent pixmap and tags it with the device pixel
 * ratio. PictureIcon gathers such pixmaps at several sizes and densities.
 */
#include "Pictures.h"

#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <cmath>

// Resources of a static library are only linked in when something refers to them.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace qorva {
namespace {

// The rendering of `name` made for a box of `device` pixels, else its largest rendering.
QImage Rendering(const QString& name, QSize device) {
  // A function-local static registers the resources once, on the first call; C++ makes that
  // initialisation run only once even across threads.
  static const bool initialised = (InitPictureResources(), true);
  (void)initialised;
  // The trailing '-' keeps "tick" from matching resources of a longer name that begins with
  // "tick".
  const QString prefix = QStringLiteral(":/pictures/") + name + '-';
  QImage exact(prefix + QString::number(device.width()) + 'x' + QString::number(device.height()) +
               QStringLiteral(".png"));
  if (!exact.isNull()) return exact;
  QImage largest;
  QDirIterator it(QStringLiteral(":/pictures"));
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.startsWith(prefix)) continue;
    QImage image(path);
    // Images are compared by pixel area, and a null QImage has area 0, so the first readable match
    // beats it. With no match, the null image is returned.
    if (image.width() * image.height() > largest.width() * largest.height()) largest = image;
  }
  return largest;
}

}  // namespace

QString PictureName(TPicture picture) {
  switch (picture) {
    case TPicture::OpenFolder:
      return QStringLiteral("open-folder");
    case TPicture::Padlock:
      return QStringLiteral("padlock");
    case TPicture::Tick:
      return QStringLiteral("tick");
    case TPicture::Cross:
      return QStringLiteral("cross");
    case TPicture::Logo:
      return QStringLiteral("logo");
    case TPicture::ProgramIcon:
      return QStringLiteral("program-icon");
  }
  return {};
}

QSize PictureDesignSize(TPicture picture) {
  switch (picture) {
    case TPicture::Logo:
      return {147, 37};
    case TPicture::ProgramIcon:
      return {32, 32};
    default:
      return {16, 16};
  }
}

QPixmap PicturePixmap(TPicture picture, QSize size, qreal devicePixelRatio) {
  if (size.isEmpty() || devicePixelRatio <= 0) return {};
  // The box is rounded up, so 16 x 16 at ratio 1.5 becomes 24 x 24 device pixels, and at 1.25
  // becomes 20 x 20.
  const QSize device(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                     static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
  QImage image = Rendering(PictureName(picture), device);
  if (image.isNull()) return {};
  // A rendering made for this box already keeps the drawing's proportions inside it.
  if (image.width() > device.width() || image.height() > device.height() ||
      (image.width() < device.width() && image.height() < device.height()))
    image = image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);

  QPixmap pixmap(device);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // Offsets centre the image: a 24 x 12 image in a 24 x 24 box goes down 6 pixels.
  painter.drawImage(QPoint((device.width() - image.width()) / 2,
                           (device.height() - image.height()) / 2),
                    image);
  painter.end();
  // The ratio makes the pixmap draw at `size` logical pixels.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon PictureIcon(TPicture picture) {
  QIcon icon;
  QSize design = PictureDesignSize(picture);
  QList<QSize> sizes{design};
  // The program icon takes five sizes in place of its design size. With 1x and 2x each, that makes
  // ten pixmaps, against two for any other picture.
  if (picture == TPicture::ProgramIcon) sizes = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
  for (const QSize& s : sizes) {
    for (qreal dpr : {1.0, 2.0}) icon.addPixmap(PicturePixmap(picture, s, dpr));
  }
  return icon;
}

}  // namespace qorva
