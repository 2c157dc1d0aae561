// The few places where the shell speaks to the user in a message box: a refused dialog
// value, a file that cannot be opened or saved, the question before a document is closed.
// Tests replace the boxes with scripted answers, as a modal box would stop them.
#pragma once

#include "recording/RecordingLoad.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

enum class SaveAnswer { Save, Discard, Cancel };
enum class LossAnswer { SaveAs, Replace, Cancel };

struct UserMessageHooks {
    std::function<void(const QString& text)> tell;
    std::function<SaveAnswer(const QString& text)> askSave;
    std::function<LossAnswer(const QString& text)> askLoss;

    std::function<bool(const QString& text)> askYesNo;
    std::function<std::optional<RawIqSettings>(const QString& fileName, const RawIqSettings& nameSays)> askRawIq;
};

// Installs hooks in place of the message boxes; returns the previous ones. Empty hooks
// mean the real boxes.
UserMessageHooks SetUserMessageHooks(UserMessageHooks hooks);

// A message box with OK, titled with the application's name.
void TellUser(QWidget* parent, const QString& text);

// Yes / No / Cancel: save, discard or keep the document open.
SaveAnswer AskSaveChanges(QWidget* parent, const QString& documentTitle);

// Before a save replaces `fileName` with less than it holds: Save As (the default),
// Replace or Cancel. `losses` says what the file would lose, one item each.
LossAnswer AskBeforeLosing(QWidget* parent, const QString& fileName, const QStringList& losses);

// The message for a file that could not be read: its name, then why.
QString CannotReadText(const QString& fileName, const QString& why);

// Yes / No: true for Yes.
bool AskYesNo(QWidget* parent, const QString& question);

// What a raw I/Q file's name does not say (RawIqDialog), starting from what it does say;
// nothing when cancelled. `rateOnly` asks the rate alone, for a recording whose metadata
// says everything else.
std::optional<RawIqSettings> AskRawIqSettings(QWidget* parent, const QString& fileName, const RawIqSettings& nameSays,
                                              bool rateOnly = false);
