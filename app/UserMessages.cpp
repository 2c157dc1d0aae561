/*
 * Sends each user prompt through a hook when one is installed, and otherwise through a Qt message
 * box titled with the application's name. The hooks live in one file-level UserMessageHooks that
 * SetUserMessageHooks swaps out. Each function checks only its own member, so a partly filled set
 * scripts some prompts and leaves the rest as real boxes.
 */
#include "app/UserMessages.h"

#include "app/RawIqDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
UserMessageHooks g_hooks;
const QString APP_TITLE = QStringLiteral("Quorvane");
} // namespace

UserMessageHooks SetUserMessageHooks(UserMessageHooks hooks)
{
    // The previous hooks are returned so a caller can restore them afterwards.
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
    // Yes is the default button, and any answer other than Yes gives false.
    return QMessageBox::question(parent, APP_TITLE, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

SaveAnswer AskSaveChanges(QWidget* parent, const QString& documentTitle)
{
    // The text is built before the hook check, so a hook sees the same question the box would ask.
    const QString text = QStringLiteral("Save changes to %1?").arg(documentTitle);
    if (g_hooks.askSave)
        return g_hooks.askSave(text);
    switch (QMessageBox::question(parent, APP_TITLE, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return SaveAnswer::Save;
    case QMessageBox::No:
        return SaveAnswer::Discard;
    // Escape or closing the box lands here as Cancel, which keeps the document open.
    default:
        return SaveAnswer::Cancel;
    }
}

LossAnswer AskBeforeLosing(QWidget* parent, const QString& fileName, const QStringList& losses)
{
    QString text = QStringLiteral("Saving would replace \"%1\" with less than it holds. The file would lose:\n").arg(fileName);
    for (const QString& loss : losses)
        text += QStringLiteral("\n\u2022 ") + loss;
    text += QStringLiteral("\n\nSave As keeps the file and writes the recording under another name.");
    if (g_hooks.askLoss)
        return g_hooks.askLoss(text);
    QMessageBox box(QMessageBox::Warning, APP_TITLE, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("LossQuestion"));
    QPushButton* saveAs = box.addButton(QStringLiteral("Save As\u2026"), QMessageBox::AcceptRole);
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Any answer other than the two added buttons, including Cancel and Escape, gives Cancel.
    if (box.clickedButton() == saveAs)
        return LossAnswer::SaveAs;
    if (box.clickedButton() == replace)
        return LossAnswer::Replace;
    return LossAnswer::Cancel;
}

QString CannotReadText(const QString& fileName, const QString& why)
{
    return QStringLiteral("Quorvane could not read \"%1\".\n\n%2").arg(fileName, why);
}

std::optional<RawIqSettings> AskRawIqSettings(QWidget* parent, const QString& fileName, const RawIqSettings& nameSays,
                                              bool rateOnly)
{
    // The hook receives only the file name and what the name says; rateOnly reaches the dialog
    // alone.
    if (g_hooks.askRawIq)
        return g_hooks.askRawIq(fileName, nameSays);
    RawIqDialog dialog(fileName, nameSays, parent, rateOnly);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Settings();
}
