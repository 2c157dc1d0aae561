// The application object: start-up with the settings store, the main frame and its look,
// and the files named on the command line.
#pragma once

#include "app/AppLook.h"

#include <QStringList>

#include <memory>

class CMainFrame;

class CQuorvaneApp {
public:
    static constexpr const char* SETTINGS_ORGANISATION = "Local AppWizard-Generated Applications";
    static constexpr const char* SETTINGS_APPLICATION = "Quorvane";

    CQuorvaneApp();
    ~CQuorvaneApp();
    CQuorvaneApp(const CQuorvaneApp&) = delete;
    CQuorvaneApp& operator=(const CQuorvaneApp&) = delete;

    // Makes and shows the main frame in the look kept in the settings store; opens every
    // file named in `arguments` (after the program's name), each in its own tab. False when
    // files were named and none could be opened (the user has been told why for each):
    // start-up has failed.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }

    // The window look's command number, 205 to 219.
    int m_appLook = DEFAULT_LOOK;

private:
    std::unique_ptr<CMainFrame> m_mainFrame;
};
