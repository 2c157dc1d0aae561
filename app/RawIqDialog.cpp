/*
 * Builds a form whose fields start from what the file name said, and reads the answers back in
 * hertz. The rate box holds kS/s and the centre box MHz, so Settings multiplies by 1e3 and 1e6.
 * With rateOnly the type and centre rows are hidden and Settings fills in the rate alone, leaving
 * the other fields of RawIqSettings as a default-built one has them. The dialog's result comes
 * from the standard Ok and Cancel buttons, wired to accept and reject.
 */
#include "app/RawIqDialog.h"

#include "recording/RawIq.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

namespace {
// Used when the name gives no positive rate; the box shows kS/s, so this is 2 MS/s.
constexpr double DEFAULT_RATE_KHZ = 2000.0;
} // namespace

RawIqDialog::RawIqDialog(const QString& fileName, const RawIqSettings& nameSays, QWidget* parent, bool rateOnly)
    : QDialog(parent), m_type(new QComboBox(this)), m_rateKhz(new QDoubleSpinBox(this)),
      m_centreMhz(new QDoubleSpinBox(this)), m_rateOnly(rateOnly)
{
    setObjectName(QStringLiteral("RawIqDialog"));
    setWindowTitle(QStringLiteral("Raw I/Q Recording"));
    auto* form = new QFormLayout(this);
    auto* intro = new QLabel(
        rateOnly ? QStringLiteral("The metadata of \"%1\" does not give the sample rate. At what rate was it recorded?")
                       .arg(fileName)
                 : QStringLiteral("\"%1\" holds samples and nothing else. How were they recorded?").arg(fileName),
        this);
    intro->setWordWrap(true);
    form->addRow(intro);

    // The known sample types come first. A format from the name that is not among them is appended
    // so that setCurrentText can select it, since a non-editable combo box only selects text it
    // lists.
    for (const std::string& type : RawIqDatatypes())
        m_type->addItem(QString::fromStdString(type));
    if (!nameSays.format.empty()) {
        const QString known = QString::fromStdString(nameSays.format);
        if (m_type->findText(known) < 0)
            m_type->addItem(known);
        m_type->setCurrentText(known);
    }
    m_type->setObjectName(QStringLiteral("SampleType"));
    form->addRow(QStringLiteral("Sample &type"), m_type);

    m_rateKhz->setObjectName(QStringLiteral("SampleRate"));
    m_rateKhz->setDecimals(3);
    // The lower bound keeps the rate above zero: 0.001 kS/s is 1 S/s. The start value divides
    // hertz by 1e3, so a name saying 2400000 shows 2400.000 kS/s.
    m_rateKhz->setRange(0.001, 1e9);
    m_rateKhz->setValue(nameSays.sampleRate > 0.0 ? nameSays.sampleRate / 1e3 : DEFAULT_RATE_KHZ);
    m_rateKhz->setSuffix(QStringLiteral(" kS/s"));
    form->addRow(QStringLiteral("Sample &rate"), m_rateKhz);

    m_centreMhz->setObjectName(QStringLiteral("Centre"));
    m_centreMhz->setDecimals(6);
    m_centreMhz->setRange(-1e6, 1e6);
    // With no centre in the name the field starts at 0 MHz; six decimals of MHz are steps of 1 Hz.
    m_centreMhz->setValue(nameSays.centre.value_or(0.0) / 1e6);
    m_centreMhz->setSuffix(QStringLiteral(" MHz"));
    form->addRow(QStringLiteral("&Centre frequency"), m_centreMhz);

    // Hidden rows keep their widgets, so the defaults set above stay in place; Settings just does
    // not read the type and centre in this mode.
    if (rateOnly) {
        form->setRowVisible(m_type, false);
        form->setRowVisible(m_centreMhz, false);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

RawIqSettings RawIqDialog::Settings() const
{
    RawIqSettings settings;
    // Both unit conversions back to hertz happen here: 2048.000 kS/s becomes 2048000 Hz.
    settings.sampleRate = m_rateKhz->value() * 1e3;
    if (m_rateOnly)
        return settings;
    settings.format = m_type->currentText().toStdString();
    settings.sampleRate = m_rateKhz->value() * 1e3;
    settings.centre = m_centreMhz->value() * 1e6;
    return settings;
}
