// The status bar's lock-key panes: "CAP", "NUM" and "SCRL", each shown while its lock is on
// and blank otherwise, kept up to date by polling (no event tells of a lock change).
#pragma once

#include "app/LockKeyState.h"

#include <QObject>

#include <array>

class QLabel;
class QStatusBar;

class LockIndicators : public QObject {
    Q_OBJECT
public:
    static constexpr int POLL_MS = 250;

    explicit LockIndicators(QStatusBar& bar);

    void Show(const LockKeys& keys);
    QLabel* Pane(int index) const { return m_panes[static_cast<size_t>(index)]; }

private:
    void Poll();

    std::array<QLabel*, 3> m_panes{};
};
