// The toolbar's pictures and the application's icon, drawn here so that they look the same
// on every desktop whether or not it has an icon theme.
#pragma once

#include <QIcon>

// The picture for a toolbar command (New, Open, Save As, Cut, Copy, Paste, Print, Reset View,
// About);
// a null icon for any other.
QIcon ToolbarIcon(int command);

QIcon ApplicationIcon();
