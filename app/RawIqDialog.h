// The question a raw I/Q file raises when its name does not say how it was recorded: the
// sample type, the sample rate and the centre frequency, filled in with what the name does
// say. A SigMF recording whose metadata lacks the rate is asked the rate alone.
#pragma once

#include "recording/RecordingLoad.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

class RawIqDialog : public QDialog {
public:
    RawIqDialog(const QString& fileName, const RawIqSettings& nameSays, QWidget* parent = nullptr,
                bool rateOnly = false);

    // What the user gave: the rate in Hz and the centre in Hz (the rate alone when only it
    // was asked).
    RawIqSettings Settings() const;

private:
    QComboBox* m_type;
    QDoubleSpinBox* m_rateKhz;
    QDoubleSpinBox* m_centreMhz;
    bool m_rateOnly;
};
