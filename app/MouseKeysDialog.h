// Help > "Mouse and keys": every control of the program in one table, the mouse on the
// graphs first, then every key of every command as the actions hold it, so that the list
// cannot fall behind the keys.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class FrameActions;

class MouseKeysDialog : public QDialog {
    Q_OBJECT
public:
    MouseKeysDialog(const FrameActions& actions, QWidget* parent);

    // The table's rows: the control ("Wheel over the spectrum", "Ctrl+W") and what it does.
    static QList<QPair<QString, QString>> Rows(const FrameActions& actions);
};
