// The desktop program's answer to a document operation that shows a parameter set: the
// Qt dialog of that set, run modally on the user-interface thread.
#pragma once

#include "platform/DialogHost.h"

#include <memory>

class ParamDialog;
class QWidget;

class QtDialogHost : public DialogHost {
public:
    explicit QtDialogHost(QWidget* parent);

    DialogResult ShowModal(CanalysisParams& params) override;
    DialogResult ShowModal(CviewParams& params) override;
    DialogResult ShowModal(CgenParams& params) override;
    DialogResult ShowModal(CompareParams& params) override;

    // The dialogs themselves, filled from the set, for showing (above) and for tests.
    static std::unique_ptr<ParamDialog> MakeDialog(CanalysisParams& params, QWidget* parent);
    static std::unique_ptr<ParamDialog> MakeDialog(CviewParams& params, QWidget* parent);
    static std::unique_ptr<ParamDialog> MakeDialog(CgenParams& params, QWidget* parent);
    static std::unique_ptr<ParamDialog> MakeDialog(CompareParams& params, QWidget* parent);

private:
    QWidget* m_parent;
};
