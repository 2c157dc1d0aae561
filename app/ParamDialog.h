// A modal dialog built from a parameter set's field table: one edit box per number, one
// check box per switch, in the table's order, with the same check (and the same messages)
// as the command line. A refused value keeps the dialog open.
#pragma once

#include "document/ParamField.h"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class ParamDialog : public QDialog {
    Q_OBJECT
public:
    ParamDialog(const QString& caption, QWidget* parent);

    // A number gets an edit box beside its label; a switch a check box reading checkText
    // (the label when empty) beside its label.
    void AddField(const ParamField& field, FieldValue value, const QString& checkText = {});
    // A thin rule across the dialog between groups of values.
    void AddRule();
    // A row of the dialog's own buttons (such as Save and Load), below what came before.
    void AddButtonRow(const std::vector<QPushButton*>& buttons);
    // Ends the dialog with OK (or the given text) and Cancel; OK is the default button.
    void AddOkCancel(const QString& okText = QStringLiteral("OK"));
    // Text above the fields, for a dialog without values.
    void AddNote(const QString& text);
    // A control of the dialog's own (not a field of the set) beside its label.
    void AddLabelled(const QString& label, QWidget* control);

    // The control of a field by its control number (each is named "control<number>").
    QWidget* Control(int control) const;

    // Checks every field in order; on the first refusal shows its message, puts the focus
    // on that field and returns false with nothing stored. Otherwise stores all.
    bool StoreAll();
    // Stores each field that passes and reports the first refusal; for buttons that go on
    // regardless.
    void StoreEach();

    void accept() override;

private:
    struct Row {
        ParamField field;
        FieldValue value;
        QLineEdit* edit = nullptr;
        QCheckBox* check = nullptr;
    };
    QString RowText(const Row& row) const;
    void Refuse(const Row& row, const std::string& message);

    std::vector<Row> m_rows;
    QGridLayout* m_grid;
    int m_nextRow = 0;
};
