/*
 * Turns an AnalysisResults record into labelled text rows in a fixed order. One helper per row
 * chooses among a measured value, a qualified value and a "not measurable: reason" text. A missing
 * optional figure falls back to the reason the record keeps beside it, or to "nothing was
 * measured" when that reason is absent too. ResultRowsText flattens the rows for the clipboard,
 * and WrappedValue reflows one value for the narrow panel layout.
 */
#include "app/ResultRows.h"

#include "document/AnalysisResults.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace {

// The %1 takes the reason; Because and the fixed-text cases both fill it.
const QString NOT_MEASURABLE = QStringLiteral("not measurable: %1");

// Numbers with a fixed count of decimals; a value that is not finite never reaches a row.
QString Fixed(double value, int decimals)
{
    // Input that is not finite prints "?" instead of Qt's own text for nan or inf.
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("?");
}

QString Signed(double value, int decimals)
{
    // Zero gets a plus, so 0 reads "+0.00"; negatives keep the minus that Fixed prints.
    return (value >= 0 ? QStringLiteral("+") : QString()) + Fixed(value, decimals);
}

// An uncertainty in ppm with three decimals; one that would read 0.000 reads "< 0.001", as
// no measurement is exact.
QString PpmUncertainty(double ppm)
{
    // 0.0005 is where rounding to three decimals would give 0.000: 0.0004 reads "< 0.001 ppm" and
    // 0.0006 reads "0.001 ppm".
    return (ppm < 0.0005 ? QStringLiteral("< 0.001") : Fixed(ppm, 3)) + QStringLiteral(" ppm");
}

QString Because(const std::optional<std::string>& why)
{
    // A missing reason still gives a full sentence.
    return NOT_MEASURABLE.arg(QString::fromStdString(why.value_or("nothing was measured")));
}

// "1.5", "5.0" for seconds, three significant digits below one second.
QString Seconds(double seconds)
{
    // 12.34 reads "12.3" and 0.01234 reads "0.0123"; 'g' drops trailing zeros, so 0.5 reads "0.5".
    return seconds >= 1 ? Fixed(seconds, 1) : QString::number(seconds, 'g', 3);
}

QString SampleRate(double hz)
{
    // 2400000 Hz reads "2.4000 MS/s" and 48000 Hz reads "48.000 kS/s".
    return hz >= 1e6 ? Fixed(hz / 1e6, 4) + QStringLiteral(" MS/s") : Fixed(hz / 1e3, 3) + QStringLiteral(" kS/s");
}

QString Channels(const AnalysisResults& r)
{
    // A comparison is checked first, so its channel count in the file is not shown.
    if (r.m_isComparison)
        return QStringLiteral("comparison of two spectra");
    if (r.m_channelsInFile == 1)
        return QStringLiteral("1 (real), analysed as 2 identical channels");
    if (r.m_channelsInFile == 2)
        return QStringLiteral("2 (I/Q)");
    return QString::number(r.m_channelsInFile);
}

QString SampleFormat(const AnalysisResults& r)
{
    const QString bits = QString::number(r.m_bitsPerSample);
    // Format 3 is worded as float and format 1 as integer. Any other format, and integer depths of
    // 16 or less, fall to the last text.
    if (r.m_audioFormat == 3)
        return bits + QStringLiteral("-bit float, read as 16-bit");
    if (r.m_audioFormat == 1 && r.m_bitsPerSample > 16)
        return bits + QStringLiteral("-bit integer, read as 16-bit");
    return QStringLiteral("16-bit integer");
}

QString Analysed(const AnalysisResults& r)
{
    // The negated comparison also catches a NaN rate, which would otherwise divide into both
    // durations.
    if (r.m_frames <= 0 || !(r.m_sampleRate > 0))
        return QStringLiteral("nothing");
    const double seconds = r.m_frames / r.m_sampleRate;
    // When the analysis was cut short, the untruncated count gives the recording's full length:
    // 480000 of 960000 frames at 48 kHz read "10.0 s of 20.0 s analysed".
    const double total = r.m_untruncatedFrames.value_or(r.m_frames) / r.m_sampleRate;
    // 'g' with six digits prints the limit without trailing zeros.
    const QString limit = QStringLiteral("maximum length %1 M samples").arg(QString::number(r.m_maxFileLength, 'g', 6));
    if (r.m_untruncatedFrames)
        return QStringLiteral("%1 s of %2 s analysed (%3)").arg(Seconds(seconds), Seconds(total), limit);
    return QStringLiteral("all %1 s analysed (%2)").arg(Seconds(seconds), limit);
}

QString RatioDb(const AnalysisResults& r)
{
    const SymbolResults& s = r.m_symbols;
    if (!s.m_ratioDb)
        return Because(r.m_noiseNotMeasurable);
    // A limit replaces the figure even though a ratio is present.
    switch (s.m_ratioLimit) {
    case NoiseRatioLimit::OverRange:
        return QStringLiteral("over 25 dB (the rest is too small to measure)");
    case NoiseRatioLimit::NegativeOther:
        return NOT_MEASURABLE.arg(QStringLiteral("the xDSL plateau exceeds the total power"));
    case NoiseRatioLimit::None:
        break;
    }
    return Signed(*s.m_ratioDb, 1) + QStringLiteral(" dB");
}

// The headline rate error, where it came from, and on a line of its own what it means for
// the recorder.
QString HeadlineRate(const AnalysisResults& r)
{
    // A rate error from a pick, a refinement or the sweep comes first. Without one, the
    // symbol-timing ppm is used, subject to the checks below in their order.
    if (const std::optional<RateError>& rate = r.m_rateError) {
        QString value;
        switch (rate->m_source) {
        case RateErrorSource::Picked:
            value = Signed(rate->m_ppm, 2) + QStringLiteral(" ppm (picked on the sweep graph)");
            break;
        case RateErrorSource::Refined:
            // A refined value without an uncertainty goes through PpmUncertainty(0) and reads "<
            // 0.001 ppm".
            value = Signed(rate->m_ppm, 3) + QStringLiteral(" ppm \u00b1 ") + PpmUncertainty(rate->m_uncertainty.value_or(0.0)) +
                    QStringLiteral(" (refined)");
            break;
        case RateErrorSource::Sweep:
            value = Signed(rate->m_ppm, 2) + QStringLiteral(" ppm (sweep)");
            break;
        }
        return value + QLatin1Char('\n') + QString::fromStdString(ClockInWords(rate->m_ppm));
    }
    const std::optional<double>& ppm = r.m_symbols.m_ppm;
    if (!ppm)
        return Because(r.m_ppmNotMeasured);
    // These checks run only when a ppm exists. The value is withheld when detection ran and found
    // nothing, or when symbols were analysed yet nothing was measured.
    if (r.m_symbols.m_detectionSignificance && !r.m_symbols.m_xdslDetected)
        return NOT_MEASURABLE.arg(QStringLiteral("no xDSL found"));
    if (r.m_symbolsAnalysed && NothingMeasured(r.m_symbols))
        return Because(r.m_noiseNotMeasurable);
    const QString value = Signed(*ppm, 2) + QStringLiteral(" ppm");
    if (r.m_ppmNotMeasured)
        return value + QStringLiteral(" (not measured: %1)").arg(QString::fromStdString(*r.m_ppmNotMeasured));
    return value;
}

// A fold without a DMT plateau at this symbol timing: its share and ratio are noise.
bool NoXdslFound(const AnalysisResults& r)
{
    return r.m_symbols.m_detectionSignificance && !r.m_symbols.m_xdslDetected;
}

// The share with its uncertainty; what the recording could have shown when no xDSL was found;
// words when it is no measurement.
QString Share(const AnalysisResults& r)
{
    const SymbolResults& s = r.m_symbols;
    // The not-measurable flag overrides a share that is present.
    if (!s.m_sharePercent || s.m_shareNotMeasurable)
        return Because(r.m_noiseNotMeasurable);
    if (NoXdslFound(r)) {
        const std::optional<double>& limit = s.m_shareDetectionLimitPercent;
        // A limit of 100 % or more says nothing, so no limit is given. Two significant digits turn
        // 12.3 into "a share above about 12 %".
        if (!limit || !(*limit < 100))
            return QStringLiteral("no xDSL found");
        return QStringLiteral("no xDSL found (a share above about %1 % would have been found)")
            .arg(QString::number(*limit, 'g', 2));
    }
    QString value = Fixed(*s.m_sharePercent, 1) + QStringLiteral(" %");
    if (const std::optional<double>& error = s.m_shareUncertaintyPercent)
        value += QStringLiteral(" \u00b1 ") + Fixed(*error, *error < 0.1 ? 2 : 1) + QStringLiteral(" %");
    return value;
}

QString Detection(const AnalysisResults& r)
{
    const std::optional<double>& significance = r.m_symbols.m_detectionSignificance;
    if (!significance)
        return Because(r.m_noiseNotMeasurable);
    return QStringLiteral("%1 (significance %2)")
        .arg(r.m_symbols.m_xdslDetected ? QStringLiteral("found") : QStringLiteral("no xDSL found"), Fixed(*significance, 1));
}

QString RefinedRateError(const AnalysisResults& r)
{
    const SymbolResults& s = r.m_symbols;
    // Both the refined value and its uncertainty are needed; either one alone falls through to the
    // reasons below.
    if (s.m_ppmRefined && s.m_ppmUncertainty)
        return Signed(*s.m_ppmRefined, 3) + QStringLiteral(" ppm \u00b1 ") + PpmUncertainty(*s.m_ppmUncertainty);
    if (NoXdslFound(r))
        return NOT_MEASURABLE.arg(QStringLiteral("no xDSL found"));
    // Symbols analysed with no stored reason means only the drift fit failed.
    if (r.m_symbolsAnalysed && !r.m_noiseNotMeasurable)
        return NOT_MEASURABLE.arg(QStringLiteral("the plateau's drift could not be fitted"));
    return Because(r.m_noiseNotMeasurable);
}

QString Clippings(const AnalysisResults& r)
{
    if (!r.m_clippings || !r.m_notchedPercent)
        return Because(r.m_clippingsNotMeasurable);
    return QStringLiteral("%1 (%2 % of the bins notched)").arg(QString::number(*r.m_clippings), Fixed(*r.m_notchedPercent, 2));
}

// "3.812 to 4.402 MHz (D1, U1), 137 tones"; offsets from an unknown centre say so.
QString XdslSpan(const DmtSpan& span)
{
    QString edges;
    // Without an absolute centre the edges are signed kHz offsets. Absolute edges switch to MHz
    // once the upper edge reaches 1 MHz, so 138000 to 276000 Hz reads "138.0 to 276.0 kHz".
    if (!span.m_absolute)
        edges = Signed(span.m_lowHz / 1e3, 1) + QStringLiteral(" to ") + Signed(span.m_highHz / 1e3, 1) +
                QStringLiteral(" kHz from the centre");
    else if (span.m_highHz >= 1e6)
        edges = Fixed(span.m_lowHz / 1e6, 3) + QStringLiteral(" to ") + Fixed(span.m_highHz / 1e6, 3) + QStringLiteral(" MHz");
    else
        edges = Fixed(span.m_lowHz / 1e3, 1) + QStringLiteral(" to ") + Fixed(span.m_highHz / 1e3, 1) + QStringLiteral(" kHz");
    QStringList bands;
    for (const std::string& band : span.m_bands)
        bands << QString::fromStdString(band);
    if (!bands.isEmpty())
        edges += QStringLiteral(" (") + bands.join(QStringLiteral(", ")) + QLatin1Char(')');
    return edges + QStringLiteral(", %1 tones").arg(span.m_tones);
}

// One row per span the analysis found the DMT in; when xDSL was found but no span stands
// out of the cross-spectrum's scatter, one row that says so.
void AddXdslSpans(const AnalysisResults& r, std::vector<ResultRow>& rows)
{
    const std::vector<DmtSpan>& spans = r.m_symbols.m_xdslSpans;
    // This row is added only when detection says xDSL; with no detection and no spans, no band row
    // appears at all.
    if (spans.empty() && r.m_symbols.m_xdslDetected)
        rows.push_back({QStringLiteral("xDSL band"), QStringLiteral("no span stands out of the cross-spectrum's scatter")});
    for (size_t i = 0; i < spans.size(); ++i)
        rows.push_back({spans.size() == 1 ? QStringLiteral("xDSL band") : QStringLiteral("xDSL band %1").arg(i + 1),
                        XdslSpan(spans[i])});
}

} // namespace

std::vector<ResultRow> ResultRows(const AnalysisResults& r, const QString& name)
{
    std::vector<ResultRow> rows;
    rows.push_back({QStringLiteral("Recording"), name});
    rows.push_back({QStringLiteral("Sample rate"), SampleRate(r.m_sampleRate)});
    // A centre of zero or less reads "not given"; a positive one is shown in MHz to the hertz.
    rows.push_back({QStringLiteral("Centre frequency"), r.m_centreFrequency > 0
                                                           ? Fixed(r.m_centreFrequency / 1e6, 6) + QStringLiteral(" MHz")
                                                           : QStringLiteral("not given")});
    rows.push_back({QStringLiteral("Channels"), Channels(r)});
    if (!r.m_isComparison)
        rows.push_back({QStringLiteral("Sample format"), SampleFormat(r)});
    rows.push_back({QStringLiteral("Analysed"), Analysed(r)});
    // The range row needs a positive rate, since its times divide by it. Start frame 96000 and
    // 96000 frames at 48 kHz read "2.000 s to 4.000 s of the recording".
    if (r.m_range.given && r.m_sampleRate > 0)
        rows.push_back({QStringLiteral("Range"),
                        QStringLiteral("%1 s to %2 s of the recording%3")
                            .arg(Fixed(r.m_range.startFrame / r.m_sampleRate, 3),
                                 Fixed((r.m_range.startFrame + r.m_range.frames) / r.m_sampleRate, 3),
                                 r.m_range.cutShort ? QStringLiteral(" (cut short by its end)") : QString())});

    // The ratio row follows the share: when the share is not measured, or no xDSL was found, it
    // says so instead of showing RatioDb.
    const bool shareMeasured = r.m_symbols.m_sharePercent && !r.m_symbols.m_shareNotMeasurable;
    // The third field, true here, marks the headline rows that the panel draws larger.
    rows.push_back({QStringLiteral("xDSL share"), Share(r), true});
    rows.push_back({QStringLiteral("xDSL to other"),
                    !shareMeasured   ? Because(r.m_noiseNotMeasurable)
                    : NoXdslFound(r) ? QStringLiteral("no xDSL found")
                                     : RatioDb(r),
                    true});
    rows.push_back({QStringLiteral("Rate error"), HeadlineRate(r), true});
    rows.push_back({QStringLiteral("Refined rate error"), RefinedRateError(r)});
    rows.push_back({QStringLiteral("xDSL detection"), Detection(r)});
    AddXdslSpans(r, rows);

    rows.push_back({QStringLiteral("Clippings"), Clippings(r)});
    rows.push_back({QStringLiteral("FFT length"), r.m_fftLength ? QString::number(*r.m_fftLength) + QStringLiteral(" points")
                                                                : Because(r.m_spectraNotMeasurable)});
    rows.push_back({QStringLiteral("Spectrum sets"), r.m_spectrumSets ? QString::number(*r.m_spectrumSets)
                                                                      : Because(r.m_spectraNotMeasurable)});
    return rows;
}

QString ResultRowsText(const std::vector<ResultRow>& rows)
{
    QString text;
    // Every row, the last one included, ends with a newline.
    for (const ResultRow& row : rows)
        text += row.label + QStringLiteral(": ") + row.value + QLatin1Char('\n');
    return text;
}

QString WrappedValue(const QString& value, int width)
{
    // Lines the value already has (a figure, then what it means) are wrapped each on its own.
    QStringList lines;
    for (const QString& line : value.split(QLatin1Char('\n'))) {
        QString wrapped;
        int lineLength = 0;
        // SkipEmptyParts collapses runs of spaces. A word starting with "(" starts a new line
        // unless it is the line's first word, and an overlong word stays whole. At width 10,
        // "+1.23 ppm (sweep)" gives "+1.23 ppm" and then "(sweep)".
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool remark = word.startsWith(QLatin1Char('('));
            if (lineLength > 0 && (remark || lineLength + 1 + word.size() > width)) {
                wrapped += QLatin1Char('\n');
                lineLength = 0;
            } else if (lineLength > 0) {
                wrapped += QLatin1Char(' ');
                ++lineLength;
            }
            wrapped += word;
            lineLength += static_cast<int>(word.size());
        }
        lines.push_back(wrapped);
    }
    return lines.join(QLatin1Char('\n'));
}
