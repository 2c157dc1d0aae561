/*
 * Holds the table of window looks and turns a command number into one of them. LookFor picks the
 * table entry, PaletteFor derives a full palette from its colours, and ApplyLook installs the
 * style, the palette, the workspace colour and the tab shape. The numbers 211 to 214 have no entry
 * of their own: they resolve to the Office 2007 look last applied, which ApplyLook records in
 * state shared by these functions. BuildLookMenu makes the checkable menu items, and their data
 * carries the same numbers.
 */
#include "app/AppLook.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <array>

namespace {

constexpr QTabWidget::TabShape ROUNDED = QTabWidget::Rounded;
constexpr QTabWidget::TabShape TRIANGULAR = QTabWidget::Triangular;

// The colours follow the looks they stand for: the grey of the classic desktop, the beige
// and blue of XP, the blues of Office 2003 and 2007, and so on.
const std::array<AppLook, 11> LOOKS = {{
    {205, "Windows &2000", "Windows", 0xd4d0c8, 0xd4d0c8, 0xffffff, 0x000000, 0x0a246a, 0xffffff, 0x808080, ROUNDED},
    {206, "Office &XP", "Fusion", 0xdbd8d1, 0xf2f1ed, 0xffffff, 0x000000, 0xb6bdd2, 0x000000, 0xaca899, ROUNDED},
    {207, "&Windows XP", "Windows", 0xece9d8, 0xf4f3ee, 0xffffff, 0x000000, 0x316ac5, 0xffffff, 0x7a96df, ROUNDED},
    {208, "Office 200&3", "Fusion", 0xc3daf9, 0xdde9fb, 0xffffff, 0x000000, 0xfbd28a, 0x000000, 0x6f8fc4, ROUNDED},
    {209, "Visual Studio 200&5", "Fusion", 0xeeede5, 0xf5f4ee, 0xffffff, 0x000000, 0xc1d2ee, 0x000000, 0xa09e95,
     TRIANGULAR},
    {210, "Visual Studio 200&8", "Fusion", 0xe9ecf1, 0xf3f5f8, 0xffffff, 0x000000, 0x3399ff, 0xffffff, 0xabb3c3,
     TRIANGULAR},
    {215, "&Blue Style", "Fusion", 0xbfdbff, 0xd7e6f9, 0xffffff, 0x15428b, 0xffd775, 0x000000, 0x9ebfdb, ROUNDED},
    {216, "B&lack Style", "Fusion", 0x535353, 0x464646, 0x303030, 0xf0f0f0, 0xe8a33a, 0x000000, 0x2a2a2a, ROUNDED},
    {217, "&Silver Style", "Fusion", 0xd0d4dd, 0xe4e7ec, 0xffffff, 0x000000, 0x8ea3c0, 0xffffff, 0xb5b9c2, ROUNDED},
    {218, "&Aqua Style", "Fusion", 0xc9dae3, 0xdfebf1, 0xffffff, 0x000000, 0x5fa8c5, 0xffffff, 0x8fb3c4, ROUNDED},
    {219, nullptr, "Windows", 0xf0f0f0, 0xfdfdfd, 0xffffff, 0x000000, 0x3399ff, 0xffffff, 0xdae6f5, ROUNDED},
}};

// The Office 2007 style that 211 to 214 keep.
int g_office2007Style = OFFICE_2007_BLUE;

} // namespace

bool IsLookNumber(int number)
{
    // Only the first and last entries are compared, so the table must stay sorted by number.
    // Numbers in the gap, such as 212, also count as looks.
    return number >= LOOKS.front().number && number <= LOOKS.back().number;
}

const AppLook& LookFor(int number)
{
    if (!IsLookNumber(number))
        number = DEFAULT_LOOK;
    // For example, 212 before any Office 2007 look was applied becomes 215, and 300 first becomes
    // the default 210. Every number that gets past these two steps is in the table, so the search
    // below always finds an entry.
    if (number >= OFFICE_2007_FIRST && number < OFFICE_2007_BLUE)
        number = g_office2007Style;
    const auto found = std::find_if(LOOKS.begin(), LOOKS.end(), [number](const AppLook& look) { return look.number == number; });
    return *found;
}

QPalette PaletteFor(const AppLook& look)
{
    const QColor window(look.window);
    const QColor button(look.button);
    const QColor base(look.base);
    const QColor text(look.text);
    // The two-colour constructor derives the remaining roles from the button and window colours,
    // and the lines below then override the roles each look sets itself.
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, base.darker(105));
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, text.lighter(150));
    palette.setColor(QPalette::Highlight, QColor(look.highlight));
    palette.setColor(QPalette::HighlightedText, QColor(look.highlightedText));
    // Disabled text must stay readable but clearly grey on light and dark looks alike.
    const QColor disabled = window.lightness() < 128 ? window.lighter(170) : window.darker(160);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

void ApplyLook(int number, QMdiArea& area)
{
    const AppLook& look = LookFor(number);
    // Only the four Office 2007 looks update the remembered choice, so a later 211 to 214
    // reselects whichever of them was used last.
    if (look.number >= OFFICE_2007_BLUE && look.number <= OFFICE_2007_LAST)
        g_office2007Style = look.number;
    // An unknown style key makes create return null. The current style then stays, but the
    // palette, background and tabs still change.
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(look.style)))
        QApplication::setStyle(style);
    QApplication::setPalette(PaletteFor(look));
    area.setBackground(QColor(look.workspace));
    area.setTabShape(look.tabs);
}

QMenu* BuildLookMenu(QWidget* parent, QActionGroup& group)
{
    auto* menu = new QMenu(QStringLiteral("&Application Look"), parent);
    auto* office2007 = new QMenu(QStringLiteral("Office 200&7"), menu);
    // Exclusive, so checking one look unchecks the others in the group.
    group.setExclusive(true);
    for (const AppLook& look : LOOKS) {
        if (!look.menuText)
            continue;
        // Looks 215 to 218 go into the submenu, and look 219 has no text, so it gets no item at
        // all.
        QMenu* into = look.number >= OFFICE_2007_BLUE && look.number <= OFFICE_2007_LAST ? office2007 : menu;
        QAction* action = into->addAction(QString::fromLatin1(look.menuText));
        action->setData(look.number);
        action->setCheckable(true);
        group.addAction(action);
        // The submenu is attached right after the default look's item. With the table's order,
        // that makes it the last entry of the main menu, after the six plain looks.
        if (look.number == DEFAULT_LOOK)
            menu->addMenu(office2007);
    }
    return menu;
}
