/*
 * Maps each parameter set to a ParamDialog built from it and runs that modally. The analysis and
 * generation sets take their field table as is; the view set adds rules between groups, a
 * level-unit choice and Save and Load buttons after field 1022; the comparison set either asks a
 * plain question or offers two recording lists. The combo boxes write their choice in handlers on
 * QDialog::accepted, which fires only after ParamDialog's accept has passed every field. ShowModal
 * destroys the dialog when exec returns, so handlers holding params by reference run only while it
 * lives.
 */
#include "app/QtDialogHost.h"

#include "app/ParamDialog.h"
#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <QComboBox>
#include <QPushButton>

namespace {

DialogResult Run(ParamDialog& dialog)
{
    // exec blocks in a local event loop; any result but Accepted, including closing the window,
    // counts as Cancel.
    return dialog.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
}

template <class Params>
std::unique_ptr<ParamDialog> PlainDialog(Params& params, QWidget* parent)
{
    auto dialog = std::make_unique<ParamDialog>(QString::fromLatin1(Params::CAPTION), parent);
    // entry.value(params) ties each field to its place in this set, which is where StoreAll
    // writes.
    for (const auto& entry : Params::Fields())
        dialog->AddField(entry.field, entry.value(params));
    dialog->AddOkCancel();
    return dialog;
}

// The unit of the spectrum's levels, stored when the dialog is accepted. The calibrated unit
// is offered only where there is a curve to apply.
void AddLevelUnit(ParamDialog& dialog, CviewParams& params)
{
    // The box has no parent yet; AddLabelled gives it the dialog as parent, which then owns it.
    auto* units = new QComboBox;
    units->setObjectName(QStringLiteral("controlLevelUnit"));
    const bool curve = params.HasHereCurve();
    for (LevelUnit unit : {LevelUnit::Relative, LevelUnit::Dbfs, LevelUnit::DbfsPerHz, LevelUnit::Calibrated}) {
        // Calibrated is skipped without a curve unless it is already the chosen unit, so the
        // current unit is always listed: with no curve and Dbfs chosen the list has three entries,
        // with no curve and Calibrated chosen four.
        if (unit == LevelUnit::Calibrated && !curve && params.m_levelUnit != unit)
            continue;
        const QString name = unit == LevelUnit::Relative ? QStringLiteral("Relative (dB)")
                                                         : QString::fromUtf8(LevelUnitSymbol(unit));
        // The item data holds the unit as an int, read back when the dialog is accepted.
        units->addItem(name, static_cast<int>(unit));
        if (unit == params.m_levelUnit)
            units->setCurrentIndex(units->count() - 1);
    }
    dialog.AddLabelled(QStringLiteral("Level unit"), units);
    // The combo box is the context object, so the connection goes with it; params is held by
    // reference and must outlive the dialog.
    QObject::connect(&dialog, &QDialog::accepted, units, [units, &params] {
        params.m_levelUnit = static_cast<LevelUnit>(units->currentData().toInt());
    });
}

// The view dialog's check boxes carry a word of their own beside the label.
QString ViewCheckText(int control)
{
    // Any switch not listed here reads "Show".
    switch (control) {
    case 1014:
        return QStringLiteral("Reciprocal");
    case 1017:
        return QStringLiteral("Allow");
    case 1019:
        return QStringLiteral("Reveal");
    case 1022:
        return QStringLiteral("There");
    default:
        return QStringLiteral("Show");
    }
}

} // namespace

QtDialogHost::QtDialogHost(QWidget* parent) : m_parent(parent) {}

std::unique_ptr<ParamDialog> QtDialogHost::MakeDialog(CanalysisParams& params, QWidget* parent)
{
    return PlainDialog(params, parent);
}

std::unique_ptr<ParamDialog> QtDialogHost::MakeDialog(CgenParams& params, QWidget* parent)
{
    return PlainDialog(params, parent);
}

std::unique_ptr<ParamDialog> QtDialogHost::MakeDialog(CviewParams& params, QWidget* parent)
{
    auto dialog = std::make_unique<ParamDialog>(QString::fromLatin1(CviewParams::CAPTION), parent);
    // The raw pointer serves the Save handler after the unique_ptr has been returned to the
    // caller.
    ParamDialog* raw = dialog.get();
    for (const auto& entry : CviewParams::Fields()) {
        const int control = entry.field.control;
        // The spectrum part, the calibration part, the FFT-of-FFT part and the I/Q-rotate part.
        if (control == 1021 || control == 1015 || control == 1016)
            dialog->AddRule();
        // Numbers get no check text; switches get their word from ViewCheckText.
        dialog->AddField(entry.field, entry.value(params),
                         entry.field.kind == FieldKind::Switch ? ViewCheckText(control) : QString());
        // The level-unit choice goes directly below field 1002.
        if (control == 1002)
            AddLevelUnit(*dialog, params);
        // The rest of the loop runs only after field 1022, placing its buttons directly below it.
        if (control != 1022)
            continue;
        // "There" means something only where there is a There curve.
        dialog->Control(1022)->setEnabled(params.m_thereTable != nullptr);
        auto* save = new QPushButton(QStringLiteral("Save"));
        auto* load = new QPushButton(QStringLiteral("Load"));
        // Named like fields, so Control(1024) and Control(1025) find them.
        save->setObjectName(QStringLiteral("control1024"));
        load->setObjectName(QStringLiteral("control1025"));
        QObject::connect(save, &QPushButton::clicked, raw, [raw, &params] {
            // Values that pass are stored first, so the curve is saved from what the dialog shows
            // even when another field is refused.
            raw->StoreEach();
            params.SaveCurve();
        });
        // Load stores nothing first: the curve is chosen by "There" as last stored.
        QObject::connect(load, &QPushButton::clicked, raw, [&params] { params.LoadCurve(); });
        // AddButtonRow makes the dialog the buttons' parent.
        dialog->AddButtonRow({save, load});
    }
    dialog->AddRule();
    dialog->AddOkCancel();
    return dialog;
}

std::unique_ptr<ParamDialog> QtDialogHost::MakeDialog(CompareParams& params, QWidget* parent)
{
    auto dialog = std::make_unique<ParamDialog>(QString::fromLatin1(CompareParams::CAPTION), parent);
    // With two recordings or fewer there is nothing to choose; m_first and m_second are left as
    // they were.
    if (params.m_recordings.size() <= 2) {
        dialog->AddNote(QStringLiteral("Compare the spectra of the first two recordings read, in a new window?\n"
                                       "Cancel makes a simulated recording instead."));
        dialog->AddOkCancel(QStringLiteral("Compare"));
        return dialog;
    }
    // More recordings than a comparison holds: the user picks two.
    dialog->AddNote(QStringLiteral("Compare the spectra of two of the recordings read, in a new window?\n"
                                   "Cancel makes a simulated recording instead."));
    auto* first = new QComboBox;
    auto* second = new QComboBox;
    first->setObjectName(QStringLiteral("CompareFirst"));
    second->setObjectName(QStringLiteral("CompareSecond"));
    for (const std::string& name : params.m_recordings) {
        first->addItem(QString::fromStdString(name));
        second->addItem(QString::fromStdString(name));
    }
    // This branch has at least three recordings, so indexes 0 and 1 exist and start different,
    // leaving Compare enabled.
    first->setCurrentIndex(0);
    second->setCurrentIndex(1);
    dialog->AddLabelled(QStringLiteral("Here (first):"), first);
    dialog->AddLabelled(QStringLiteral("There (second):"), second);
    dialog->AddOkCancel(QStringLiteral("Compare"));
    // One recording compared with itself shows nothing new.
    QWidget* compare = dialog->findChild<QWidget*>(QStringLiteral("control1"));
    // With both lists on, say, index 2 the Compare button is greyed; Cancel stays available.
    const auto allow = [first, second, compare] { compare->setEnabled(first->currentIndex() != second->currentIndex()); };
    QObject::connect(first, &QComboBox::currentIndexChanged, compare, allow);
    QObject::connect(second, &QComboBox::currentIndexChanged, compare, allow);
    // The chosen indexes are written only when the dialog is accepted, never on Cancel.
    QObject::connect(dialog.get(), &QDialog::accepted, first, [&params, first, second] {
        params.m_first = first->currentIndex();
        params.m_second = second->currentIndex();
    });
    return dialog;
}

// The dialog is made, run and destroyed within this one expression.
DialogResult QtDialogHost::ShowModal(CanalysisParams& params) { return Run(*MakeDialog(params, m_parent)); }
DialogResult QtDialogHost::ShowModal(CviewParams& params) { return Run(*MakeDialog(params, m_parent)); }
DialogResult QtDialogHost::ShowModal(CgenParams& params) { return Run(*MakeDialog(params, m_parent)); }
DialogResult QtDialogHost::ShowModal(CompareParams& params) { return Run(*MakeDialog(params, m_parent)); }
