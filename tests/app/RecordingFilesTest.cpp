// Files beyond the .wav in the desktop program: a raw I/Q file whose name does not say how
// it was recorded is asked about before it is read, and File > Export > SigMF Metadata
// writes the analysis beside the recording without ever replacing a file unasked.
#include "AppTestSupport.h"

#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "document/DocumentFile.h"
#include "document/GenParams.h"
#include "document/QuorvaneDoc.h"
#include "platform/Trace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class RecordingFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ARawFileIsAskedAboutOnlyWhenItsNameIsSilent();
    void TheRawQuestionStartsFromWhatTheNameSays();
    void SigmfMetadataIsWrittenBesideTheRecordingAndNeverReplacedUnasked();
    void ASigmfRecordingWithoutItsRateIsAskedForIt();
    void AStartTimeInUtcFromTheNameIsWrittenAsTheCapturesDatetime();

private:
    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    QString Path(const std::string& name) const { return QString::fromStdString((m_folder / name).string()); }

    TestSettings m_settings;
    TempFolder m_folder;
    std::unique_ptr<CQuorvaneApp> m_app;
};

void RecordingFilesTest::init()
{
    m_settings.Clear();
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
}

void RecordingFilesTest::cleanup()
{
    m_app.reset();
}

void RecordingFilesTest::ARawFileIsAskedAboutOnlyWhenItsNameIsSilent()
{
    // 4,000 complex 16-bit samples: a slow ramp on I, its negative on Q.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4000; ++i)
        for (int value : {i * 7 - 14000, 14000 - i * 7})
            for (int shift : {0, 8})
                bytes.push_back(static_cast<uint8_t>((value >> shift) & 0xff));
    // The first name carries no rate or centre, so opening it has to ask. The second carries both,
    // so it opens without a question.
    const std::string silent = "capture.cs16";
    const std::string gqrx = "gqrx_20240101_120000_9200000_1000000_fc.raw";
    m_folder.Write(silent, bytes);
    // 32,000 bytes of one repeated value. Only the rate and centre taken from the name are
    // checked, not the samples.
    m_folder.Write(gqrx, std::vector<uint8_t>(8 * 4000, 0x3c));

    MessageRecorder messages;
    TraceCapture quiet;
    // No RawIqSettings answer is set yet, so the question ends without settings. The open fails,
    // the one question names the file, no document is made and nothing is told.
    QVERIFY(!Frame().Documents().OpenFile(Path(silent)));
    QCOMPARE(messages.asked, QStringList{QString::fromStdString(silent)});
    QVERIFY(Frame().Documents().Documents().empty());
    QVERIFY(messages.told.isEmpty());

    // Format, sample rate and centre frequency, read back below in the same order. 16,000 bytes at
    // 4 bytes per ci16 frame give the 4000 frames checked.
    messages.rawIq = RawIqSettings{"ci16_le", 1.5e6, 7.05e6};
    QVERIFY(Frame().Documents().OpenFile(Path(silent)));
    const AnalysisResults given = Frame().Documents().ActiveDocument()->Doc().Results();
    QCOMPARE(given.m_sampleRate, 1.5e6);
    QCOMPARE(given.m_centreFrequency, 7.05e6);
    QCOMPARE(given.m_frames, 4000);

    // The earlier question is cleared so that an empty list proves this open asked nothing.
    messages.asked.clear();
    QVERIFY(Frame().Documents().OpenFile(Path(gqrx)));
    QVERIFY(messages.asked.isEmpty());
    const AnalysisResults named = Frame().Documents().ActiveDocument()->Doc().Results();
    // Both values come from the name's fields 1000000 and 9200000, with no answer involved.
    QCOMPARE(named.m_sampleRate, 1e6);
    QCOMPARE(named.m_centreFrequency, 9.2e6);
}

void RecordingFilesTest::TheRawQuestionStartsFromWhatTheNameSays()
{
    // Each case pairs a file name with the settings the raw dialog should open with. Every case
    // expects a rate of 0.0 and no centre, so only the prefilled format differs: from a suffix,
    // from a known name, or none for .raw.
    struct Case {
        const char* name;
        RawIqSettings shown; // what the dialog is opened with
    };
    const Case cases[] = {
        {"r.cu8", {"cu8", 0.0, std::nullopt}},
        {"r.raw", {"", 0.0, std::nullopt}},
        {"modes1.bin", {"cu8", 0.0, std::nullopt}},
        {"fsk.complex", {"cf32_le", 0.0, std::nullopt}},
    };
    for (const Case& c : cases) {
        // 64 bytes are enough to reach the question. No answer is set, so each open fails after
        // exactly one question, whose opening values are compared.
        m_folder.Write(c.name, std::vector<uint8_t>(64, 0x80));
        MessageRecorder messages;
        QVERIFY(!Frame().Documents().OpenFile(Path(c.name)));
        QCOMPARE(messages.rawAsked.size(), size_t(1));
        QCOMPARE(messages.rawAsked[0].format, c.shown.format);
        QCOMPARE(messages.rawAsked[0].sampleRate, c.shown.sampleRate);
        QVERIFY(messages.rawAsked[0].centre == c.shown.centre);
    }
}

void RecordingFilesTest::SigmfMetadataIsWrittenBesideTheRecordingAndNeverReplacedUnasked()
{
    // A recording with xDSL in it: its annotation calls it so.
    const auto recording = m_folder / "line.wav";
    {
        // A 0.3 s recording generated at 1000 kHz and saved as line.wav, so the document opened
        // below has a file on disk to describe.
        CQuorvaneDoc generated;
        CgenParams gen;
        gen.m_sampleRateKHz = 1000;
        gen.m_recordingTime = 0.3;
        TraceCapture quiet;
        QVERIFY(generated.GenerateRecording(gen, Frame().State()));
        QVERIFY(SaveRecording(generated, recording).written);
    }
    // The metadata takes the recording's base name with the .sigmf-meta suffix, in the same
    // folder.
    const QString meta = Path("line.sigmf-meta");
    MessageRecorder messages;
    TraceCapture quiet;
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(recording.string())));
    DocumentHolder& document = *Frame().Documents().ActiveDocument();

    QVERIFY(Frame().Documents().ExportSigmf(document));
    QFile written(meta);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(written.readAll()).object();
    written.close();
    const QJsonObject global = root.value(QStringLiteral("global")).toObject();
    QCOMPARE(global.value(QStringLiteral("core:dataset")).toString(), QStringLiteral("line.wav"));
    QCOMPARE(global.value(QStringLiteral("core:recorder")).toString(), QStringLiteral("Quorvane"));
    QCOMPARE(global.value(QStringLiteral("core:datatype")).toString(), QStringLiteral("ci16_le"));
    // The label check below rests on this detection, so a missing detection fails here rather than
    // as a wrong label.
    QVERIFY(document.Doc().Results().m_symbols.m_xdslDetected);
    const QJsonObject annotation = root.value(QStringLiteral("annotations")).toArray().at(0).toObject();
    QCOMPARE(annotation.value(QStringLiteral("core:label")).toString(), QStringLiteral("xDSL"));
    QCOMPARE(annotation.value(QStringLiteral("core:generator")).toString(), QStringLiteral("Quorvane"));

    // A second export asks first; No keeps the file as it is.
    QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Four bytes replace the JSON so that a later read shows whether an export wrote over them.
    written.write("kept");
    written.close();
    // Answering No makes the export return false and leaves "kept" untouched. The question quotes
    // the file name.
    messages.yes = false;
    QVERIFY(!Frame().Documents().ExportSigmf(document));
    QCOMPARE(messages.asked, QStringList{QStringLiteral("\"line.sigmf-meta\" exists. Replace it?")});
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("kept"));
    written.close();
    // With Yes the same export replaces the file with JSON again.
    messages.yes = true;
    QVERIFY(Frame().Documents().ExportSigmf(document));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("{"));
    written.close();

    // A recording that is in no file has nothing to describe.
    DocumentHolder& unsaved = Frame().Documents().Adopt(std::make_unique<DocumentHolder>(DocumentWithGraphs(1)));
    messages.told.clear();
    QVERIFY(!Frame().Documents().ExportSigmf(unsaved));
    QCOMPARE(messages.told.size(), 1);
    QVERIFY(messages.told[0].contains(QStringLiteral("save this one first")));
}

void RecordingFilesTest::ASigmfRecordingWithoutItsRateIsAskedForIt()
{
    // The metadata names a datatype but no sample rate, so the rate must be asked for. The data is
    // 16,000 bytes, 4000 ci16 frames.
    m_folder.Write("norate.sigmf-meta", std::string(R"({"global": {"core:datatype": "ci16_le"}})"));
    m_folder.Write("norate.sigmf-data", std::vector<uint8_t>(4 * 4000, 0x11));
    MessageRecorder messages;
    TraceCapture quiet;
    // Cancelled, nothing is read and nothing is told.
    QVERIFY(!Frame().Documents().OpenFile(Path("norate.sigmf-meta")));
    QCOMPARE(messages.rawAsked.size(), size_t(1));
    QVERIFY(messages.told.isEmpty());
    // The answer gives only the rate. With an empty format the open still succeeds, and the rate
    // read back is the one answered.
    messages.rawIq = RawIqSettings{"", 250000.0, std::nullopt};
    QVERIFY(Frame().Documents().OpenFile(Path("norate.sigmf-meta")));
    QCOMPARE(Frame().Documents().ActiveDocument()->Doc().Results().m_sampleRate, 250000.0);
}

void RecordingFilesTest::AStartTimeInUtcFromTheNameIsWrittenAsTheCapturesDatetime()
{
    // The name carries a start time marked Z for UTC and a frequency in Hz. The export writes them
    // as the first capture's core:datetime in ISO 8601 form and core:frequency 96.5e6.
    const std::string name = "SDRSharp_20170125_095238Z_96500000Hz_IQ.wav";
    const auto recording = WriteRecording(m_folder, name);
    MessageRecorder messages;
    TraceCapture quiet;
    QVERIFY(Frame().Documents().OpenFile(QString::fromStdString(recording.string())));
    QVERIFY(Frame().Documents().ExportSigmf(*Frame().Documents().ActiveDocument()));
    QFile written(Path("SDRSharp_20170125_095238Z_96500000Hz_IQ.sigmf-meta"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QJsonObject capture =
        QJsonDocument::fromJson(written.readAll()).object().value(QStringLiteral("captures")).toArray().at(0).toObject();
    QCOMPARE(capture.value(QStringLiteral("core:datetime")).toString(), QStringLiteral("2017-01-25T09:52:38Z"));
    QCOMPARE(capture.value(QStringLiteral("core:frequency")).toDouble(), 96.5e6);
}

QTEST_MAIN(RecordingFilesTest)
#include "RecordingFilesTest.moc"
