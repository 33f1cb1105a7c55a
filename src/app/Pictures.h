// The program's pictures. Drawn as SVG (resources/pictures) and rendered to PNG while building
// at each size and pixel density the windows use, so they stay sharp on high-DPI screens
// without an SVG renderer in the program.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qorva {

enum class TPicture {
  OpenFolder,   // the open-file button
  Padlock,      // the encrypt button
  Tick,         // a passing report
  Cross,        // a failing report
  Logo,         // the About window
  ProgramIcon,  // every window's icon
};

// The picture's name: its SVG source is resources/pictures/<name>.svg.
QString PictureName(TPicture picture);
// The size the picture is drawn for, in logical pixels (16 x 16 for the small ones).
QSize PictureDesignSize(TPicture picture);
// The picture drawn into `size` logical pixels (scaled proportionally and centred), with
// `devicePixelRatio` device pixels per logical pixel: the rendering made for that box, else the
// largest one scaled down. A null pixmap if there is none.
QPixmap PicturePixmap(TPicture picture, QSize size, qreal devicePixelRatio = 1.0);
// The picture at its design size and the usual icon sizes, each at 1x and 2x.
QIcon PictureIcon(TPicture picture);

}  // namespace qorva
