// What the desktop program's tests share: a private settings store, message boxes and
// dialogs replaced by recorded, scripted answers, and documents and recordings to show.
#pragma once

#include "app/UserMessages.h"
#include "platform/DialogHost.h"
#include "support/TempFolder.h"

#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQuorvaneDoc;
class QWidget;

// Points the settings store at a fresh private folder for the life of the object, so that
// no test reads or writes a developer's own settings.
class TestSettings {
public:
    TestSettings();
    // Forgets everything stored so far (a first start).
    void Clear();

private:
    QTemporaryDir m_folder;
};

// Records every message box instead of showing it; save questions get `answer`, the
// question before a save loses part of a file `lossAnswer`.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    QStringList told;
    QStringList asked;
    SaveAnswer answer = SaveAnswer::Discard;
    LossAnswer lossAnswer = LossAnswer::Cancel;
    bool yes = false; // the answer to yes-or-no questions
    // The answer to the question a raw I/Q file raises (nothing: cancelled), and what its
    // name said each time it was asked.
    std::optional<RawIqSettings> rawIq;
    std::vector<RawIqSettings> rawAsked;

private:
    UserMessageHooks m_previous;
};

// Answers every dialog with `answer` and records which parameter set each one showed;
// `edit` may change the set first, as a user would.
class ScriptedDialogHost : public DialogHost {
public:
    DialogResult ShowModal(CanalysisParams& params) override;
    DialogResult ShowModal(CviewParams& params) override;
    DialogResult ShowModal(CgenParams& params) override;
    DialogResult ShowModal(CompareParams& params) override;

    DialogResult answer = DialogResult::Cancel;
    std::function<void(void* params)> edit;
    std::vector<const void*> shown;

private:
    DialogResult Answer(void* params);
};

// A document whose first `count` slots each hold a graph of one trace titled "Slot <i>".
std::unique_ptr<CQuorvaneDoc> DocumentWithGraphs(int count);

// A small valid two-channel 16-bit recording written as `name` in `folder`.
std::filesystem::path WriteRecording(const TempFolder& folder, const std::string& name);

// Runs `answer` on the next modal dialog (or popup menu) once it is up.
void WhenModalShows(std::function<void(QWidget* modal)> answer);
