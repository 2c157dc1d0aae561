/*
 * Sets the names under which QSettings keeps values, then builds and shows the main frame and
 * opens command-line files; the constructor must run before InitInstance reads the settings.
 */
#include "app/QuorvaneApp.h"

#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QSettings>

CQuorvaneApp::CQuorvaneApp()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(SETTINGS_ORGANISATION));
    QCoreApplication::setApplicationName(QString::fromLatin1(SETTINGS_APPLICATION));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(QuorvaneVersion()));
}

CQuorvaneApp::~CQuorvaneApp() = default;

bool CQuorvaneApp::InitInstance(const QStringList& arguments)
{
    const int look = QSettings().value(QStringLiteral("ApplicationLook"), DEFAULT_LOOK).toInt();
    // A stored number outside the looks falls back to DEFAULT_LOOK.
    m_appLook = IsLookNumber(look) ? look : DEFAULT_LOOK;
    m_mainFrame = std::make_unique<CMainFrame>(*this);

    QStringList files;
    // Index 0 is the program; arguments starting with '-' are skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            files.append(arguments[i]);

    // Shown before the files are read, so that a long read has a window to show its progress.
    m_mainFrame->show();
    if (!files.isEmpty() && m_mainFrame->Documents().OpenFiles(files) == 0) {
        m_mainFrame.reset();
        return false;
    }
    return true;
}
