/*
 * Lists the MDI area's sub-windows by title, each item holding a pointer to its window, with the
 * active one preselected. Activate and Close act directly on the area. The list is filled only
 * once, when the dialog is built.
 */
#include "app/WindowsDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int WINDOW_ROLE = Qt::UserRole;
}

WindowsDialog::WindowsDialog(QMdiArea& area, QWidget* parent) : QDialog(parent), m_area(area), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Windows"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* activate = buttons->addButton(QStringLiteral("&Activate"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close Window(s)"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Ok);
    connect(activate, &QPushButton::clicked, this, &WindowsDialog::ActivateSelected);
    connect(close, &QPushButton::clicked, this, &WindowsDialog::CloseSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WindowsDialog::ActivateSelected);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    Fill();
}

void WindowsDialog::Fill()
{
    m_list->clear();
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        auto* item = new QListWidgetItem(window->windowTitle(), m_list);
        // The pointer is stored as QObject* so QVariant can carry it, and readers cast it back
        // with qobject_cast.
        item->setData(WINDOW_ROLE, QVariant::fromValue(static_cast<QObject*>(window)));
        item->setSelected(window == m_area.activeSubWindow());
    }
}

void WindowsDialog::ActivateSelected()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item's window is activated, and then the dialog closes; with nothing
    // selected the dialog stays open.
    if (auto* window = qobject_cast<QMdiSubWindow*>(selected.front()->data(WINDOW_ROLE).value<QObject*>()))
        m_area.setActiveSubWindow(window);
    accept();
}

void WindowsDialog::CloseSelected()
{
    // Closing may ask to save a document, so the list is walked by guarded pointers.
    for (QListWidgetItem* item : m_list->selectedItems()) {
        QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow*>(item->data(WINDOW_ROLE).value<QObject*>());
        // An item is removed only when its window is gone or agrees to close. A refused close,
        // such as a cancelled save question, leaves the item listed.
        if (!window || window->close())
            delete item;
    }
}
