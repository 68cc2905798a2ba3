// The compiled-in pictures that the program's windows show from its start:
// the program's icon, the main window's small pictures and banner, and the
// help book's buttons.
#pragma once

#include <framework/PicturesAhead.h>

#include <QString>

#include <vector>

namespace pictures {

// The program's icon in one of its sizes: 16, 32 or 48.
QString ProgramIcon(int size);
inline constexpr int ProgramIconSizes[] = {16, 32, 48};
// A picture of the main window's ImageList16X16.
QString Small(int index);
inline constexpr int SmallCount = 15;
QString Banner();
QString HelpBack();
QString HelpNext();
QString HelpContent();

// Every one of them, in the order the start shows them.
std::vector<framework::PictureAhead> AtStart();

}  // namespace pictures
