// The question a raw I/Q file raises when its name does not say how it was recorded: the
// sample type, the sample rate and the centre frequency, filled in with what the name does
// say.
#pragma once

#include "recording/RecordingLoad.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

class RawIqDialog : public QDialog {
public:
    RawIqDialog(const QString& fileName, const RawIqSettings& nameSays, QWidget* parent = nullptr);

    // What the user gave: the rate in Hz and the centre in Hz.
    RawIqSettings Settings() const;

private:
    QComboBox* m_type;
    QDoubleSpinBox* m_rateKhz;
    QDoubleSpinBox* m_centreMhz;
};
