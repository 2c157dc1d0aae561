/*
 * Builds a two-column grid dialog row by row: each Add call places its widgets at m_nextRow and
 * advances it, so rows appear in call order. Field rows keep their field, value and edit or check
 * box; accept runs StoreAll, which checks every row's text before StoreEach writes any. Controls
 * are named "control<number>" so Control can find them by number, with OK and Cancel as 1 and 2.
 */
#include "app/ParamDialog.h"

#include "app/UserMessages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ParamDialog::ParamDialog(const QString& caption, QWidget* parent) : QDialog(parent), m_grid(new QGridLayout(this))
{
    setWindowTitle(caption);
    setModal(true);
    // Column 1 holds the controls and takes all spare width; the labels in column 0 keep their
    // natural size.
    m_grid->setColumnStretch(1, 1);
}

void ParamDialog::AddField(const ParamField& field, FieldValue value, const QString& checkText)
{
    Row row{field, value};
    const QString label = QString::fromUtf8(field.label);
    QWidget* control = nullptr;
    if (field.kind == FieldKind::Switch) {
        row.check = new QCheckBox(checkText.isEmpty() ? label : checkText, this);
        // A value without a flag shows the box unchecked instead of dereferencing null.
        row.check->setChecked(value.flag && *value.flag);
        control = row.check;
    } else {
        // The edit starts with the text FieldText makes of the value, the same form CheckFieldText
        // reads back.
        row.edit = new QLineEdit(QString::fromStdString(FieldText(field, value)), this);
        row.edit->setMinimumWidth(120);
        control = row.edit;
    }
    control->setObjectName(QStringLiteral("control%1").arg(field.control));
    auto* caption = new QLabel(label, this);
    // A mnemonic in the label moves the focus to this control.
    caption->setBuddy(control);
    m_grid->addWidget(caption, m_nextRow, 0);
    m_grid->addWidget(control, m_nextRow, 1);
    ++m_nextRow;
    // Rows are kept in the order they were added, which is the order StoreAll checks and reports
    // them.
    m_rows.push_back(row);
}

void ParamDialog::AddRule()
{
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    m_grid->addWidget(rule, m_nextRow++, 0, 1, 2);
}

void ParamDialog::AddButtonRow(const std::vector<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setParent(this);
        // With auto-default off, a focused Save or Load button does not take Enter away from OK,
        // the default button.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    m_grid->addLayout(row, m_nextRow++, 0, 1, 2);
}

void ParamDialog::AddNote(const QString& text)
{
    auto* note = new QLabel(text, this);
    note->setWordWrap(true);
    m_grid->addWidget(note, m_nextRow++, 0, 1, 2);
}

void ParamDialog::AddLabelled(const QString& label, QWidget* control)
{
    control->setParent(this);
    m_grid->addWidget(new QLabel(label, this), m_nextRow, 0);
    m_grid->addWidget(control, m_nextRow++, 1);
}

void ParamDialog::AddOkCancel(const QString& okText)
{
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(okText, QDialogButtonBox::AcceptRole);
    // These names let Control(1) and Control(2) reach OK and Cancel, as the comparison dialog does
    // to enable OK.
    ok->setObjectName(QStringLiteral("control1"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("control2"));
    // Accepted goes to the overridden accept, which stores the values before the dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, &ParamDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &ParamDialog::reject);
    m_grid->addWidget(box, m_nextRow++, 0, 1, 2);
}

QWidget* ParamDialog::Control(int control) const
{
    return findChild<QWidget*>(QStringLiteral("control%1").arg(control));
}

QString ParamDialog::RowText(const Row& row) const
{
    // A switch's state goes through the same text check as a number, as "1" or "0".
    if (row.check)
        return row.check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Each row has either a check box or an edit, so a row without a check box has an edit.
    return row.edit->text();
}

void ParamDialog::Refuse(const Row& row, const std::string& message)
{
    TellUser(this, QString::fromStdString(message));
    if (row.edit) {
        row.edit->setFocus();
        row.edit->selectAll();
    }
}

bool ParamDialog::StoreAll()
{
    for (const Row& row : m_rows) {
        // Nothing is stored until every row passes.
        if (auto refusal = CheckFieldText(row.field, RowText(row).toStdString(), nullptr)) {
            Refuse(row, *refusal);
            return false;
        }
    }
    StoreEach();
    return true;
}

void ParamDialog::StoreEach()
{
    // Every row is still stored after a refusal; only the first message is shown, so several bad
    // fields give one message box.
    bool reported = false;
    for (const Row& row : m_rows) {
        auto refusal = StoreFieldText(row.field, row.value, RowText(row).toStdString());
        if (refusal && !reported) {
            Refuse(row, *refusal);
            reported = true;
        }
    }
}

void ParamDialog::accept()
{
    // The dialog closes as accepted only when every value passed; otherwise it stays open on the
    // refused field.
    if (StoreAll())
        QDialog::accept();
}
