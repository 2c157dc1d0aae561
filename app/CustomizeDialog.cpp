/*
 * Lists the commands FrameActions offers for the Standard toolbar as checkable items, each ticked
 * unless currently hidden. Only OK hands the unticked set back to FrameActions. Reset re-ticks
 * everything without applying it, and Cancel leaves the toolbar as it was.
 */
#include "app/CustomizeDialog.h"

#include "app/FrameActions.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each item carries its command number in this role, so Hidden can map rows back to commands.
constexpr int COMMAND_ROLE = Qt::UserRole;
}

CustomizeDialog::CustomizeDialog(FrameActions& actions, QWidget* parent)
    : QDialog(parent), m_actions(actions), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Customize"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Commands on the Standard toolbar:"), this));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CustomizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Refills with nothing hidden. The toolbar itself changes only on OK.
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, [this] { Fill({}); });
    layout->addWidget(buttons);
    Fill(actions.HiddenToolBarCommands());
}

void CustomizeDialog::Fill(const QSet<int>& hidden)
{
    m_list->clear();
    for (int command : FrameActions::ToolBarCommands()) {
        QAction* action = m_actions.Action(command);
        // A command with no action gets no row, so it never appears in Hidden either.
        if (!action)
            continue;
        // The & mnemonic marker is stripped for display.
        auto* item = new QListWidgetItem(action->icon(), action->text().remove(QLatin1Char('&')), m_list);
        item->setData(COMMAND_ROLE, command);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(hidden.contains(command) ? Qt::Unchecked : Qt::Checked);
    }
}

QSet<int> CustomizeDialog::Hidden() const
{
    QSet<int> hidden;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() != Qt::Checked)
            hidden.insert(m_list->item(row)->data(COMMAND_ROLE).toInt());
    return hidden;
}

void CustomizeDialog::accept()
{
    // Applied before the dialog closes.
    m_actions.SetHiddenToolBarCommands(Hidden());
    QDialog::accept();
}
