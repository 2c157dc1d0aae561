// The window looks (commands 205 to 219): each one is a Qt style with its own palette, a
// colour for the empty document area and a tab shape, so that each is visibly different.
#pragma once

#include <QRgb>
#include <QTabWidget>

class QActionGroup;
class QMdiArea;
class QMenu;
class QPalette;
class QWidget;

inline constexpr int DEFAULT_LOOK = 210;
inline constexpr int OFFICE_2007_FIRST = 211; // 211 to 214: Office 2007, style unchanged
inline constexpr int OFFICE_2007_BLUE = 215;
inline constexpr int OFFICE_2007_LAST = 218;

struct AppLook {
    int number;
    const char* menuText; // null: no menu item
    const char* style;    // Qt style key
    QRgb window;
    QRgb button;
    QRgb base;
    QRgb text;
    QRgb highlight;
    QRgb highlightedText;
    QRgb workspace; // the document area behind the windows
    QTabWidget::TabShape tabs;
};

// The look for a command number. 211 to 214 keep the Office 2007 style last applied (blue
// before any); a number outside 205 to 219 gives the default look.
const AppLook& LookFor(int number);
bool IsLookNumber(int number);

QPalette PaletteFor(const AppLook& look);

// Sets the application's style and palette and the document area's colour and tabs.
void ApplyLook(int number, QMdiArea& area);

// "&Application Look" with its items, checkable and exclusive in `group`, each item's data
// its command number; the Office 2007 styles sit in their own submenu.
QMenu* BuildLookMenu(QWidget* parent, QActionGroup& group);
