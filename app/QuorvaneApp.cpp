#include "app/QuorvaneApp.h"

#include "app/DocumentManager.h"
#include "app/MainFrame.h"

#include <QCoreApplication>
#include <QSettings>

CQuorvaneApp::CQuorvaneApp()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(SETTINGS_ORGANISATION));
    QCoreApplication::setApplicationName(QString::fromLatin1(SETTINGS_APPLICATION));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.19.3.0"));
}

CQuorvaneApp::~CQuorvaneApp() = default;

bool CQuorvaneApp::InitInstance(const QStringList& arguments)
{
    const int look = QSettings().value(QStringLiteral("ApplicationLook"), DEFAULT_LOOK).toInt();
    m_appLook = IsLookNumber(look) ? look : DEFAULT_LOOK;
    m_mainFrame = std::make_unique<CMainFrame>(*this);

    QString file;
    for (qsizetype i = 1; i < arguments.size() && file.isEmpty(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            file = arguments[i];

    // Shown before the file is read, so that a long read has a window to show its progress.
    m_mainFrame->show();
    if (!file.isEmpty() && !m_mainFrame->Documents().OpenFile(file)) {
        m_mainFrame.reset();
        return false;
    }
    return true;
}
