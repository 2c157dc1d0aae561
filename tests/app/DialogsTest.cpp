// The four parameter dialogs: captions, labels and control order, the values they show,
// the shared check with its messages (the dialog stays open), and what Cancel and the view
// dialog's own buttons store.
#include "AppTestSupport.h"

#include "app/ParamDialog.h"
#include "app/QtDialogHost.h"
#include "calibration/CalibrationTable.h"
#include "document/AnalysisParams.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Labels, control numbers and texts in the order the dialog shows them; a rule is "---".
QStringList Rows(const ParamDialog& dialog)
{
    // Rows reads the dialog's grid row by row, with the label in column 0 and its control in
    // column 1, and turns each pair into one string so a test can compare the whole layout with a
    // single QCOMPARE.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    QStringList rows;
    // Rows whose first cell is empty, or holds a layout rather than a widget, add nothing, so only
    // label and rule rows show up.
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem* first = grid->itemAtPosition(row, 0);
        QLayoutItem* second = grid->itemAtPosition(row, 1);
        if (!first || !first->widget())
            continue;
        // The rule is tested before the label because a QLabel is itself a QFrame; only the HLine
        // shape tells a separator from a label.
        if (auto* rule = qobject_cast<QFrame*>(first->widget()); rule && rule->frameShape() == QFrame::HLine) {
            rows.append(QStringLiteral("---"));
            continue;
        }
        auto* label = qobject_cast<QLabel*>(first->widget());
        if (!label || !second || !second->widget())
            continue;
        QWidget* control = second->widget();
        // mid(7) drops the seven letters of the "control" prefix from object names, so
        // "control1002" reads "1002" and "controlLevelUnit" reads "LevelUnit". A line edit
        // labelled "Max file length Msamples" holding 3 becomes "Max file length Msamples | 1002 =
        // 3".
        QString text = label->text() + QStringLiteral(" | ") + control->objectName().mid(7);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            text += QStringLiteral(" = ") + edit->text();
        if (auto* check = qobject_cast<QCheckBox*>(control))
            text += QStringLiteral(" [") + check->text() + QStringLiteral("]");
        if (auto* choice = qobject_cast<QComboBox*>(control))
            text += QStringLiteral(" = ") + choice->currentText();
        rows.append(text);
    }
    return rows;
}

// Type puts text straight into a dialog's line edit, with no check run. A control that is missing
// or is not a line edit fails the test, and the message names its number.
void Type(ParamDialog& dialog, int control, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(control));
    QVERIFY2(edit, qPrintable(QString::number(control)));
    edit->setText(text);
}

} // namespace

// QtTest runs each private slot as one test; the _data slot feeds its rows to the slot of the same
// name.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void AnalysisDialogShowsItsValuesInOrder();
    void ViewDialogHasItsFourPartsAndCheckBoxWords();
    void SimulationDialogExchangesBetaBeforeCw();
    void CompareDialogHasACompareButton();
    void RefusedValuesKeepTheDialogOpen_data();
    void RefusedValuesKeepTheDialogOpen();
    void CancelLeavesEveryValue();
    void ThereIsEnabledOnlyWithAThereCurve();
    void LevelUnitIsStoredOnlyByOk();
    void SaveStoresWhatPassesEvenWhenAValueIsRefused();
    void TheHostRunsTheDialogModally();
};

void DialogsTest::AnalysisDialogShowsItsValuesInOrder()
{
    CanalysisParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Analysis Parameters"));
    // The expected list is the on-screen order, and the default parameter values are shown as the
    // dialog formats them: 4312.5 keeps its fraction, while 3 is shown without one.
    QCOMPARE(Rows(*dialog), (QStringList{
                                "Max file length Msamples | 1002 = 3",
                                "Raw FFT Bandwidth Hz | 1003 = 250",
                                "Carrier Notch level dB | 1004 = 6",
                                "DSL Cyclic Extension | 1005 = 5",
                                "DSL Subcarrier spacing Hz | 1006 = 4312.5",
                                "PPM Error sweep range+- | 1007 = 25",
                                "PPM Error centre value | 1008 = 0",
                                "Use refined PPM | 1009 [Use refined PPM]",
                            }));
    // Control 1 is OK and must be the default button, so Enter accepts; control 2 is Cancel.
    auto* ok = qobject_cast<QPushButton*>(dialog->Control(1));
    QVERIFY(ok && ok->isDefault());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(qobject_cast<QPushButton*>(dialog->Control(2))->text(), QStringLiteral("Cancel"));
}

void DialogsTest::ViewDialogHasItsFourPartsAndCheckBoxWords()
{
    CviewParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("View Parameters"));
    // The rows are not in control-number order: width 1003 and centre 1004 come before averaging
    // 1002. Each "---" closes one group, and the last one follows the I/Q row.
    QCOMPARE(Rows(*dialog), (QStringList{
                                "Spectrum Width KHz | 1003 = 384",
                                "Spectrum Centre MHz | 1004 = 0",
                                "Averaging Bandwidth Hz | 1002 = 0",
                                "Level unit | LevelUnit = Relative (dB)",
                                "Multi Phone Line Spectra | 1017 [Allow]",
                                "Masked graph points | 1019 [Reveal]",
                                "---",
                                "Spectrum Calibration | 1021 [Show]",
                                "Here / There | 1022 [There]",
                                "---",
                                "Graph FFT of FFT | 1015 [Show]",
                                "FFT of FFT X axis | 1014 [Reciprocal]",
                                "Max Hz per Tone | 1006 = 9000",
                                "Max Tones per MHz | 1007 = 1000",
                                "---",
                                "Graph I/Q Rotate | 1016 [Show]",
                                "---",
                            }));
    // Save and Load are checked through their control numbers; they do not appear among the label
    // rows above.
    QCOMPARE(qobject_cast<QPushButton*>(dialog->Control(1024))->text(), QStringLiteral("Save"));
    QCOMPARE(qobject_cast<QPushButton*>(dialog->Control(1025))->text(), QStringLiteral("Load"));
}

void DialogsTest::SimulationDialogExchangesBetaBeforeCw()
{
    CgenParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Simulation Parameters"));
    // Beta (1008) is shown above CW (1007). The three spot-frequency rows share one label and
    // differ only in control number, and no row for 1009 is shown.
    QCOMPARE(Rows(*dialog), (QStringList{
                                "Sample Rate KHz | 1000 = 2001",
                                "Recording Time | 1001 = 1",
                                "VDSL dB above | 1002 = 0",
                                "SDR PPM error | 1003 = 0",
                                "Peak Signal (16 bit) | 1004 = 16383",
                                "Carrier Spacing Hz | 1005 = 4312.5",
                                "Cyclic Extension | 1006 = 5",
                                "Beta | 1008 = 0",
                                "CW db above (total) | 1007 = 0",
                                "CW spot Freq KHz | 1010 = 0",
                                "CW spot Freq KHz | 1011 = 0",
                                "CW spot Freq KHz | 1012 = 0",
                                "CW random stations | 1013 = 0",
                            }));
}

void DialogsTest::CompareDialogHasACompareButton()
{
    CompareParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Compare Spectra"));
    // In the compare dialog, control 1 is labelled Compare rather than OK, yet it is still the
    // default button and clicking it accepts.
    auto* compare = qobject_cast<QPushButton*>(dialog->Control(1));
    QVERIFY(compare && compare->isDefault());
    QCOMPARE(compare->text(), QStringLiteral("Compare"));
    dialog->show();
    compare->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void DialogsTest::RefusedValuesKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("length too short") << "analysis" << 1002 << "0.05" << "Enter a number between 0.1 and 400.";
    QTest::newRow("length least") << "analysis" << 1002 << "0.1" << "";
    QTest::newRow("length most") << "analysis" << 1002 << "400" << "";
    QTest::newRow("length not a number") << "analysis" << 1002 << "3x" << "Enter a number.";
    QTest::newRow("extension 1") << "analysis" << 1005 << "1" << "Enter an integer between 2 and 16.";
    QTest::newRow("extension 17") << "analysis" << 1005 << "17" << "Enter an integer between 2 and 16.";
    // "4.5" gets the integer message rather than the range message, so the integer check comes
    // before the range check.
    QTest::newRow("extension fraction") << "analysis" << 1005 << "4.5" << "Enter an integer.";
    // Spacing, centre and Hz-per-tone take negative values without a message, so those fields have
    // no lower bound in their check.
    QTest::newRow("spacing negative") << "analysis" << 1006 << "-4312.5" << "";
    QTest::newRow("width least") << "view" << 1003 << "0.03" << "";
    QTest::newRow("width too small") << "view" << 1003 << "0.02" << "Enter a number between 0.03 and 30000.";
    QTest::newRow("averaging 0") << "view" << 1002 << "0" << "";
    QTest::newRow("centre negative") << "view" << 1004 << "-7.5" << "";
    QTest::newRow("hz per tone negative") << "view" << 1006 << "-1" << "";
    QTest::newRow("beta 16") << "simulation" << 1008 << "16" << "Enter an integer between 0 and 15.";
    QTest::newRow("peak most") << "simulation" << 1004 << "32767" << "";
    QTest::newRow("peak too high") << "simulation" << 1004 << "32768" << "Enter a number between 32 and 32767.";
}

void DialogsTest::RefusedValuesKeepTheDialogOpen()
{
    QFETCH(QString, set);
    QFETCH(int, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    MessageRecorder messages;
    CanalysisParams analysis;
    CviewParams view;
    CgenParams simulation;
    // Any set name other than "analysis" or "view" falls through to the simulation dialog.
    std::unique_ptr<ParamDialog> dialog = set == "analysis" ? QtDialogHost::MakeDialog(analysis, nullptr)
                                          : set == "view"   ? QtDialogHost::MakeDialog(view, nullptr)
                                                            : QtDialogHost::MakeDialog(simulation, nullptr);
    dialog->show();
    // Another value is changed too: a refusal must store neither.
    Type(*dialog, control == 1003 ? 1007 : 1003, set == "simulation" ? "2" : "300");
    Type(*dialog, control, text);
    qobject_cast<QPushButton*>(dialog->Control(1))->click();
    if (message.isEmpty()) {
        QVERIFY(messages.told.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    } else {
        // Exactly one message is expected, and a refusal leaves the dialog visible instead of
        // closing it.
        QCOMPARE(messages.told, QStringList{message});
        QVERIFY(dialog->isVisible());
        // These four fields are the ones the second value could have reached: analysis 1003, view
        // 1003 and 1007, and simulation 1003. Each must keep its default.
        QCOMPARE(analysis.m_rawFftBandwidth, 250.0);
        QCOMPARE(view.m_spectrumWidth, 384.0);
        QCOMPARE(view.m_maxTonesPerMHz, 1000.0);
        QCOMPARE(simulation.m_sdrPpmError, 0.0);
    }
}

// Cancel throws away both edits. The second dialog is built from the same params and shows their
// current values, and OK then stores 10.
void DialogsTest::CancelLeavesEveryValue()
{
    CanalysisParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    dialog->show();
    Type(*dialog, 1002, "10");
    Type(*dialog, 1004, "0");
    qobject_cast<QPushButton*>(dialog->Control(2))->click();
    QCOMPARE(params.m_maxFileLength, 3.0);
    QCOMPARE(params.m_carrierNotchLevel, 6.0);

    auto again = QtDialogHost::MakeDialog(params, nullptr);
    again->show();
    Type(*again, 1002, "10");
    qobject_cast<QPushButton*>(again->Control(1))->click();
    QCOMPARE(params.m_maxFileLength, 10.0);
}

// An empty CalibrationTable is enough to enable 1022; the check only looks at whether m_thereTable
// is set, not at the table's points.
void DialogsTest::ThereIsEnabledOnlyWithAThereCurve()
{
    CviewParams params;
    QVERIFY(!QtDialogHost::MakeDialog(params, nullptr)->Control(1022)->isEnabled());
    CalibrationTable there;
    params.m_thereTable = &there;
    QVERIFY(QtDialogHost::MakeDialog(params, nullptr)->Control(1022)->isEnabled());
}

// The calibrated unit is offered only with a view curve to apply.
void DialogsTest::LevelUnitIsStoredOnlyByOk()
{
    CviewParams params;
    // The lambda returns a null combo and an empty list if the dialog has no "controlLevelUnit"
    // combo; the QVERIFY below catches that.
    const auto choices = [](ParamDialog& dialog) {
        auto* units = dialog.findChild<QComboBox*>(QStringLiteral("controlLevelUnit"));
        QStringList names;
        for (int i = 0; units && i < units->count(); ++i)
            names.append(units->itemText(i));
        return std::pair{units, names};
    };
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    auto [units, names] = choices(*dialog);
    QVERIFY(units);
    QCOMPARE(names, (QStringList{"Relative (dB)", "dBFS", "dBFS/Hz"}));
    dialog->show();
    // Index 2 is "dBFS/Hz". Cancel must leave m_levelUnit at Relative even though the combo
    // changed.
    units->setCurrentIndex(2);
    qobject_cast<QPushButton*>(dialog->Control(2))->click();
    QCOMPARE(params.m_levelUnit, LevelUnit::Relative);

    CalibrationTable here;
    here.SetPoints({{1e6, 2.0}});
    // Setting a here table adds "dB/Hz calibrated" as a fourth choice. The three earlier choices
    // keep their indexes, so index 1 still means dBFS.
    params.m_hereTable = &here;
    auto again = QtDialogHost::MakeDialog(params, nullptr);
    auto [calibratedUnits, calibratedNames] = choices(*again);
    QCOMPARE(calibratedNames, (QStringList{"Relative (dB)", "dBFS", "dBFS/Hz", "dB/Hz calibrated"}));
    again->show();
    calibratedUnits->setCurrentIndex(1);
    qobject_cast<QPushButton*>(again->Control(1))->click();
    QCOMPARE(params.m_levelUnit, LevelUnit::Dbfs);
}

// Save stores each value that passes and skips the refused one. Width 0.01 is below 0.03, so it
// stays 384, while centre 101.5 and the calibration check are stored. The dialog stays open with
// one message.
void DialogsTest::SaveStoresWhatPassesEvenWhenAValueIsRefused()
{
    MessageRecorder messages;
    CviewParams params;
    auto dialog = QtDialogHost::MakeDialog(params, nullptr);
    dialog->show();
    Type(*dialog, 1003, "0.01");
    Type(*dialog, 1004, "101.5");
    qobject_cast<QCheckBox*>(dialog->Control(1021))->setChecked(true);
    qobject_cast<QPushButton*>(dialog->Control(1024))->click();
    QCOMPARE(messages.told, QStringList{"Enter a number between 0.03 and 30000."});
    QCOMPARE(params.m_spectrumWidth, 384.0);
    QCOMPARE(params.m_spectrumCentre, 101.5);
    QVERIFY(params.m_showCalibration);
    QVERIFY(dialog->isVisible());
}

// The callback is registered before ShowModal because ShowModal returns only once the dialog has
// closed. The first run types 7 into 1013 (CW random stations) and presses OK; the second presses
// Cancel.
void DialogsTest::TheHostRunsTheDialogModally()
{
    CgenParams params;
    QtDialogHost host(nullptr);
    WhenModalShows([](QWidget* modal) {
        auto* dialog = qobject_cast<ParamDialog*>(modal);
        QVERIFY(dialog);
        qobject_cast<QLineEdit*>(dialog->Control(1013))->setText(QStringLiteral("7"));
        qobject_cast<QPushButton*>(dialog->Control(1))->click();
    });
    QCOMPARE(host.ShowModal(params), DialogResult::Ok);
    QCOMPARE(params.m_cwRandomStations, 7);

    WhenModalShows([](QWidget* modal) { qobject_cast<QPushButton*>(qobject_cast<ParamDialog*>(modal)->Control(2))->click(); });
    QCOMPARE(host.ShowModal(params), DialogResult::Cancel);
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
