// "About Quorvane": the icon, the version line in a disabled edit box, two lines about the
// program and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);

    static QString VersionLine();
};
