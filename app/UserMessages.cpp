#include "app/UserMessages.h"

#include <QMessageBox>

namespace {
UserMessageHooks g_hooks;
const QString APP_TITLE = QStringLiteral("Quorvane");
} // namespace

UserMessageHooks SetUserMessageHooks(UserMessageHooks hooks)
{
    UserMessageHooks previous = std::move(g_hooks);
    g_hooks = std::move(hooks);
    return previous;
}

void TellUser(QWidget* parent, const QString& text)
{
    if (g_hooks.tell) {
        g_hooks.tell(text);
        return;
    }
    QMessageBox::warning(parent, APP_TITLE, text);
}

bool AskYesNo(QWidget* parent, const QString& question)
{
    if (g_hooks.askYesNo)
        return g_hooks.askYesNo(question);
    return QMessageBox::question(parent, APP_TITLE, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

SaveAnswer AskSaveChanges(QWidget* parent, const QString& documentTitle)
{
    const QString text = QStringLiteral("Save changes to %1?").arg(documentTitle);
    if (g_hooks.askSave)
        return g_hooks.askSave(text);
    switch (QMessageBox::question(parent, APP_TITLE, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return SaveAnswer::Save;
    case QMessageBox::No:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}
