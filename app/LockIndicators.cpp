/*
 * Puts three sunken label panes in the status bar's permanent area and, every POLL_MS milliseconds
 * from a timer this object owns, writes each pane's name or blank text from QueryLockKeys.
 * Parented to the bar, the object and its timer last as long as the bar.
 */
#include "app/LockIndicators.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {
const std::array<const char*, 3> NAMES = {"CAP", "NUM", "SCRL"};
}

LockIndicators::LockIndicators(QStatusBar& bar) : QObject(&bar)
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        auto* pane = new QLabel(&bar);
        pane->setObjectName(QStringLiteral("Indicator%1").arg(QString::fromLatin1(NAMES[i])));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Wide enough for its text when the lock is on, so the bar does not jump.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        bar.addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LockIndicators::Poll);
    timer->start(POLL_MS);
    // Polled once at once, so the panes are right before the first tick.
    Poll();
}

void LockIndicators::Show(const LockKeys& keys)
{
    const std::array<bool, 3> on = {keys.caps, keys.num, keys.scroll};
    for (size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setText(on[i] ? QString::fromLatin1(NAMES[i]) : QString());
}

void LockIndicators::Poll()
{
    // When the state cannot be known, the panes keep their last text, blank from the start.
    if (const std::optional<LockKeys> keys = QueryLockKeys())
        Show(*keys);
}
