#include "app/AboutDlg.h"

#include "app/ToolbarIcons.h"
#include "platform/Version.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString CAboutDlg::VersionLine()
{
    // The version string is read as Latin-1, and the same text fills the edit box and sets its
    // width.
    return QStringLiteral("Quorvane version %1").arg(QString::fromLatin1(QuorvaneVersion()));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quorvane"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);

    auto* version = new QLineEdit(VersionLine(), this);
    version->setObjectName(QStringLiteral("control1000"));
    version->setEnabled(false);
    // The edit box is made as wide as the whole version line plus 24 pixels for its frame and
    // margins, so the disabled text is not cut off.
    version->setMinimumWidth(version->fontMetrics().horizontalAdvance(VersionLine()) + 24);
    grid->addWidget(version, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Measures radiated VDSL2 interference in radio recordings."), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Copyright (C) the Quorvane developers"), this), 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("control1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 3, 0, 1, 2);
}
