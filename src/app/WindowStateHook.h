// A test hook for the real program on a real display: with QORVA_WINDOW_STATE_FILE set, the
// program writes what its main window shows once the report named on its command line has
// loaded (or once it stops waiting), a picture of the window beside it (the same name with
// ".png" added), and closes the window. Without the variable nothing happens.
#pragma once

#include <QString>

namespace qorva {

class TfmEncryptMain;

// Starts watching `window`, when the variable is set.
void WatchWindowStateHook(TfmEncryptMain& window);

// What the window shows: "caption", "source", "creator", "version", "contact" lines
// ("name<TAB>text"), then one "report" line per grid row, its cells separated by tabs.
QString DescribeMainWindow(const TfmEncryptMain& window);

}  // namespace qorva
