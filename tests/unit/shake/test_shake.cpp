// The shake detector's counting rules, the CSV trace reader and the analysis
// of the shipped traces.
#include "core/shake/shakedetector.h"
#include "core/shake/shaketrace.h"
#include "core/shake/shaketraceanalyzer.h"
#include "core/shake/sounddurations.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A small trace written as tokens: "X" one sample with x = X (y 0, z -1),
// "X*N" N of them, "A/B*N" N samples alternating A, B, A, ...; a trailing "~"
// marks the samples as played while the start sound plays.
struct TinyTrace
{
    // Both vectors have the same length, and one index names a sample and its sound flag.
    std::vector<AccelerationSample> samples;
    std::vector<bool> sound;
};

TinyTrace tinyTrace(const QString& text)
{
    TinyTrace trace;
    const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    // The token is copied because its suffixes are cut off below. The "~" must go first, since
    // toInt would read "3~" as 0 and the samples would vanish.
    for (QString token : tokens) {
        const bool playing = token.endsWith(u'~');
        if (playing)
            token.chop(1);
        int count = 1;
        if (const qsizetype star = token.indexOf(u'*'); star >= 0) {
            count = token.mid(star + 1).toInt();
            token.truncate(star);
        }
        const QStringList values = token.split(u'/');
        for (int i = 0; i < count; ++i) {
            // The values repeat in turn, so "0/1*9" gives 0, 1, 0 and so on, and ends on 0 because
            // 9 is odd. The rows below depend on that last value, as the next token's first change
            // is measured from it.
            const double x = values.at(i % values.size()).toDouble();
            trace.samples.push_back({x, 0.0, -1.0});
            trace.sound.push_back(playing);
        }
    }
    return trace;
}

// Writes events as in the tables: "R9 E13" is a shake recognised at sample 9 and ended at sample
// 13, counted from 0.
QString eventText(const std::vector<ShakeEvent>& events)
{
    QStringList parts;
    for (const ShakeEvent& e : events)
        parts << (e.kind == ShakeEvent::Kind::Recognised ? u"R"_s : u"E"_s) + QString::number(e.index);
    return parts.join(u' ');
}

QString shippedTrace(const QString& name)
{
    return QStringLiteral(TUMOPAY_SOURCE_DIR "/resources/traces/") + name;
}

} // namespace

class TestShake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void detector_data();
    void detector();
    void stateKeptAcrossPause();
    void traceParsing_data();
    void traceParsing();
    void analyzerSoundModel_data();
    void analyzerSoundModel();
    void shippedTraces_data();
    void shippedTraces();
    void durations_data();
    void durations();
    void cli_data();
    void cli();
};

void TestShake::detector_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("events");

    // Nine samples make just eight changes, one short of the nine a shake takes. The other rows
    // therefore start with a sample of their own, as in "1 0/1*9", where samples 1 to 9 are the
    // nine strong changes.
    QTest::newRow("first sample only stored") << u"0/1*9"_s << u""_s;
    QTest::newRow("nine strong in a row") << u"1 0/1*9"_s << u"R9"_s;
    // The last sample is a strong change from 0.5 to -0.5. It would be the ninth if the nine weak
    // changes before it had not cleared the count.
    QTest::newRow("eight strong then nine weak clear the burst") << u"1 0/1*8 0.5/1*9 -0.5"_s << u""_s;
    // Eight weak changes, samples 9 to 16, are one too few to clear the burst, so the strong
    // sample 17 is still the ninth.
    QTest::newRow("eight strong, eight weak, one strong") << u"1 0/1*8 0.5/1*8 0/1*1"_s << u"R17"_s;
    QTest::newRow("exactly 0.7 is not strong") << u"0 0.7/0*30"_s << u""_s;
    QTest::newRow("just above 0.7 is strong") << u"0 0.71/0*9"_s << u"R9"_s;
    // Sample 9 is 0, so samples 10 to 13 do not move and are the four rests.
    QTest::newRow("rest ends a shake at the fourth resting sample") << u"1 0/1*9 0*6"_s << u"R9 E13"_s;
    QTest::newRow("exactly 0.2 is not rest") << u"1 0/1*9 0.2/0*30"_s << u"R9"_s;
    QTest::newRow("just below 0.2 is rest") << u"1 0/1*9 0.19/0*4"_s << u"R9 E13"_s;
    // Decimal readings: in doubles these differ by a hair more than 0.7 or
    // less than 0.2.
    QTest::newRow("-1.87 to -1.17 is not strong") << u"-1.87/-1.17*30"_s << u""_s;
    QTest::newRow("0.1 to 0.8 is not strong") << u"0.1/0.8*30"_s << u""_s;
    QTest::newRow("-0.8 to -1.0 is not rest") << u"1 0/1*9 -0.8/-1.0*30"_s << u"R9"_s;
    QTest::newRow("0.3 to 0.1 is not rest") << u"1 0/1*9 0.3/0.1*30"_s << u"R9"_s;
    // Samples 10 to 12 rest under the sound and do not count; the four that do are 13 to 16.
    QTest::newRow("rest during a short start sound is ignored") << u"1 0/1*9 0*3~ 0*4"_s << u"R9 E16"_s;
    // The sound covers samples 10 to 21. After more than nine samples under it the end takes one
    // rest more than in the row above: 22 to 26 are five.
    QTest::newRow("rest during a long start sound: end at the fifth rest after it")
        << u"1 0/1*9 0*12~ 0*5"_s << u"R9 E26"_s;
    // Samples 13 and 14 change by 0.5, which neither adds to the three rests before them nor
    // clears them, so sample 15 is the fourth.
    QTest::newRow("half changes are neither strong nor rest") << u"1 0/1*9 0*3 0.5/0*2 0*1"_s << u"R9 E15"_s;
    // The nine are the three rests, 10 to 12, together with six half changes, 13 to 18. Rest is
    // then counted anew from 19 and reaches four at 22; without the clearing, sample 19 would have
    // ended the shake.
    QTest::newRow("nine half changes clear the rest count") << u"1 0/1*9 0*3 0.5/0*6 0*4"_s << u"R9 E22"_s;
    // Five strong changes and the four at the end would make nine if the half changes between them
    // had not cleared the count.
    QTest::newRow("nine half changes clear a burst") << u"1 0/1*5 0.5/0*9 -0.5/0.5*4"_s << u""_s;
    // Samples 10 to 18 are nine more strong changes, so a second recognition comes with no end
    // before it, and one end closes both.
    QTest::newRow("shaking on while pending recognises again") << u"1 0/1*9 1/0*9 1*4"_s << u"R9 R18 E22"_s;
    // Sample 13 is strong after three rests, so four new ones are needed: 14 to 17.
    QTest::newRow("strong movement clears the rest count") << u"1 0/1*9 0*3 1 1*4"_s << u"R9 E17"_s;
    QTest::newRow("rest without a shake ends nothing") << u"0*20"_s << u""_s;
}

void TestShake::detector()
{
    QFETCH(QString, trace);
    QFETCH(QString, events);

    const TinyTrace t = tinyTrace(trace);
    ShakeDetector detector;
    // Declared outside the loop because the query below reads it while addSample runs, to find the
    // flag of the sample being fed.
    size_t current = 0;
    // An element of vector<bool> is a proxy object; the cast makes the lambda return a plain bool.
    detector.setStartSoundPlayingQuery([&]() { return bool(t.sound[current]); });
    std::vector<ShakeEvent> seen;
    connect(&detector, &ShakeDetector::shakeRecognised, this,
            [&](qint64 i) { seen.push_back({ShakeEvent::Kind::Recognised, i}); });
    connect(&detector, &ShakeDetector::shakeEnded, this,
            [&](qint64 i) { seen.push_back({ShakeEvent::Kind::Ended, i}); });

    for (current = 0; current < t.samples.size(); ++current)
        detector.addSample(t.samples[current]);

    QCOMPARE(eventText(seen), events);
}

void TestShake::stateKeptAcrossPause()
{
    // Samples skipped while the screen gave up the source do not reset the
    // counts: the next sample is compared with the last one seen.
    ShakeDetector detector;
    int recognised = 0;
    connect(&detector, &ShakeDetector::shakeRecognised, this, [&]() { ++recognised; });
    const TinyTrace t = tinyTrace(u"1 0/1*5"_s);
    for (const auto& s : t.samples)
        detector.addSample(s);
    // Sample 0 is only stored and the next five each change by 1. The last is x = 0, from which
    // the next batch starts at 1, so its first change is strong as well.
    QCOMPARE(detector.changeCout(), 5);
    QCOMPARE(detector.oldAcceleration()->x, 0.0);
    // Resumes: four more strong samples finish the shake.
    for (const auto& s : tinyTrace(u"1/0*4"_s).samples)
        detector.addSample(s);
    QCOMPARE(recognised, 1);
    QVERIFY(detector.noticeFlag());

    // A resting sample during the start sound leaves the previous sample.
    detector.setStartSoundPlayingQuery([] { return true; });
    // A copy, because the comparison below must not follow a change of the stored sample.
    const AccelerationSample before = *detector.oldAcceleration();
    // A change of 0.1 is below the 0.2 limit and so a rest. Under the sound it adds to normalCout
    // but not to noticeCout, so it brings the end of the shake no nearer.
    detector.addSample({before.x + 0.1, before.y, before.z});
    QCOMPARE(*detector.oldAcceleration(), before);
    QCOMPARE(detector.noticeCout(), 0);
    QCOMPARE(detector.normalCout(), 1);

    detector.reset();
    QVERIFY(!detector.oldAcceleration());
    QVERIFY(!detector.noticeFlag());
}

void TestShake::traceParsing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("hasSound");
    QTest::addColumn<QString>("soundFlags");   // one digit per sample
    QTest::addColumn<QString>("error");        // expected error start, empty: parses

    // Without a sound column each sample reads as not playing, hence "00"; hasSoundColumn tells
    // this apart from a column of zeros.
    QTest::newRow("bare three columns") << QByteArray("0,0,-1\n0.5,1.25,-1\n") << 2 << false << u"00"_s << u""_s;
    QTest::newRow("bare four columns") << QByteArray("0,0,-1,0\n0,0,-1,1\n") << 2 << true << u"01"_s << u""_s;
    // Comment lines, blank lines and the header give no samples, so six lines leave two.
    QTest::newRow("header, comments, blanks, CRLF")
        << QByteArray("# recorded\r\nx,y,z,sound\r\n\r\n1,2,3,1\r\n# mid\r\n4,5,6,0\r\n") << 2 << true << u"10"_s
        << u""_s;
    QTest::newRow("header in another order") << QByteArray("sound,z,y,x\ntrue,-1,0,0.5\n") << 1 << true << u"1"_s
                                             << u""_s;
    // Empty input is a valid trace with no samples, not an error.
    QTest::newRow("empty") << QByteArray("") << 0 << false << u""_s << u""_s;
    QTest::newRow("header without z") << QByteArray("x,y,t\n1,2,3\n") << 0 << false << u""_s << u"line 1:"_s;
    // Errors begin with the number of the offending line, counted from 1. On such rows the sample
    // count and flags are not compared.
    QTest::newRow("not a number") << QByteArray("0,0,-1\n0,abc,-1\n") << 0 << false << u""_s << u"line 2:"_s;
    QTest::newRow("two columns") << QByteArray("0,0\n") << 0 << false << u""_s << u"line 1:"_s;
    QTest::newRow("short line") << QByteArray("0,0,-1\n0,0\n") << 0 << false << u""_s << u"line 2:"_s;
    QTest::newRow("bad sound flag") << QByteArray("0,0,-1,1\n0,0,-1,maybe\n") << 0 << false << u""_s
                                    << u"line 2:"_s;
    // Qt's number parsing accepts "inf", so a successful conversion alone does not show that a
    // value is usable.
    QTest::newRow("infinite value") << QByteArray("0,inf,-1\n") << 0 << false << u""_s << u"line 1:"_s;
}

void TestShake::traceParsing()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, samples);
    QFETCH(bool, hasSound);
    QFETCH(QString, soundFlags);
    QFETCH(QString, error);

    QString why;
    const auto trace = ShakeTrace::parse(csv, &why);
    if (!error.isEmpty()) {
        QVERIFY(!trace);
        QVERIFY2(why.startsWith(error), qPrintable(why));
        return;
    }
    QVERIFY2(trace, qPrintable(why));
    QCOMPARE(int(trace->samples().size()), samples);
    QCOMPARE(trace->hasSoundColumn(), hasSound);
    QString flags;
    for (size_t i = 0; i < trace->samples().size(); ++i)
        flags += trace->soundPlaying(i) ? u'1' : u'0';
    QCOMPARE(flags, soundFlags);
}

void TestShake::analyzerSoundModel_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<int>("soundMs");
    QTest::addColumn<QString>("events");

    // Samples are 1/15 s apart: 150 ms of sound covers the two samples after
    // the recognising one, 950 ms the fourteen after it.
    QTest::newRow("no sound") << u"1 0/1*9 0*6"_s << 0 << u"R9 E13"_s;
    // The sound covers samples 10 and 11, so the four rests that count are 12 to 15.
    QTest::newRow("short sound") << u"1 0/1*9 0*8"_s << 150 << u"R9 E15"_s;
    // The sound covers samples 10 to 23, more than nine, so the end comes at the fifth rest after
    // it, sample 28.
    QTest::newRow("sound longer than nine samples") << u"1 0/1*9 0*30"_s << 950 << u"R9 E28"_s;
    // The recognition at 18 falls within the sound begun at 9, which still stops after sample 23,
    // and the fourth rest after it is 27. A restart at 18 would cover samples up to 32 and delay
    // the end.
    QTest::newRow("not restarted while playing") << u"1 0/1*9 1/0*9 1*30"_s << 950 << u"R9 R18 E27"_s;
}

void TestShake::analyzerSoundModel()
{
    QFETCH(QString, trace);
    QFETCH(int, soundMs);
    QFETCH(QString, events);

    const TinyTrace t = tinyTrace(trace);
    QByteArray csv;
    // Three columns and no header, so the trace has no sound column and the sound comes from
    // soundMs. The default six digits of number() are enough for the values in these rows.
    for (const auto& s : t.samples)
        csv += QByteArray::number(s.x) + ',' + QByteArray::number(s.y) + ',' + QByteArray::number(s.z) + '\n';
    const auto parsed = ShakeTrace::parse(csv);
    QVERIFY(parsed);
    QCOMPARE(eventText(ShakeTraceAnalyzer::analyse(*parsed, soundMs)), events);
}

void TestShake::shippedTraces_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shake");

    QTest::newRow("vigorous shake then rest") << u"vigorous.csv"_s << true;
    QTest::newRow("gentle wobble") << u"gentle.csv"_s << false;
    QTest::newRow("walking") << u"walking.csv"_s << false;
    QTest::newRow("rest while the start sound plays") << u"rest_during_sound.csv"_s << true;
}

void TestShake::shippedTraces()
{
    QFETCH(QString, file);
    QFETCH(bool, shake);

    QString why;
    const auto trace = ShakeTrace::load(shippedTrace(file), &why);
    QVERIFY2(trace, qPrintable(why));
    // Whatever the start sound's length, the verdict on a trace holds: a
    // shake is recognised (maybe again while it goes on) and ends once, after
    // the last recognition; a non-shake gives no event at all.
    for (int soundMs : {0, SoundDurations::kDefaultStartSoundMs, 2000}) {
        const auto events = ShakeTraceAnalyzer::analyse(*trace, soundMs);
        if (!shake) {
            QCOMPARE(eventText(events), QString());
            continue;
        }
        // QVERIFY leaves the function when it fails, so front() and back() below are not reached
        // with an empty list.
        QVERIFY(events.size() >= 2);
        QCOMPARE(events.front().kind, ShakeEvent::Kind::Recognised);
        QCOMPARE(events.back().kind, ShakeEvent::Kind::Ended);
        const auto ends = std::count_if(events.begin(), events.end(),
                                        [](const ShakeEvent& e) { return e.kind == ShakeEvent::Kind::Ended; });
        QCOMPARE(ends, 1);
        // A trace with a sound column brings its own sound times, so one pass is enough.
        if (trace->hasSoundColumn())
            break;
    }
}

void TestShake::durations_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("startMs");   // -1: absent

    QTest::newRow("both sounds") << QByteArray(R"({"tumo_audio_start.mp3": 640, "tumo_audio_end.mp3": 900})") << true
                                 << 640;
    QTest::newRow("fraction rounds") << QByteArray(R"({"tumo_audio_start.mp3": 640.6})") << true << 641;
    // A table without the start sound is still valid; the lookup then finds nothing, which
    // value_or turns into -1.
    QTest::newRow("other sound only") << QByteArray(R"({"tumo_audio_end.mp3": 900})") << true << -1;
    // One entry of the wrong type fails the whole parse instead of being skipped.
    QTest::newRow("not a number") << QByteArray(R"({"tumo_audio_start.mp3": "long"})") << false << -1;
    QTest::newRow("not an object") << QByteArray("[640]") << false << -1;
    QTest::newRow("broken") << QByteArray("{") << false << -1;
}

void TestShake::durations()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, startMs);

    QString why;
    const auto table = SoundDurations::parse(json, &why);
    QCOMPARE(bool(table), ok);
    if (!ok) {
        QVERIFY(!why.isEmpty());
        return;
    }
    QCOMPARE(table->durationMs(u"tumo_audio_start.mp3"_s).value_or(-1), startMs);
}

void TestShake::cli_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");      // standard input
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");      // standard output; "analysis:<file>:<ms>" compares with the library

    const QString vigorous = shippedTrace(u"vigorous.csv"_s);
    // This row and the next put the option after and before the file, so both orders must work.
    QTest::newRow("shipped trace, no sound") << QStringList{vigorous, u"--sound-ms"_s, u"0"_s} << QByteArray() << 0
                                             << u"analysis:vigorous.csv:0"_s;
    QTest::newRow("shipped trace, long sound") << QStringList{u"--sound-ms"_s, u"2000"_s, vigorous} << QByteArray()
                                               << 0 << u"analysis:vigorous.csv:2000"_s;
    QTest::newRow("trace with its own sound column") << QStringList{shippedTrace(u"rest_during_sound.csv"_s)}
                                                     << QByteArray() << 0 << u"recognised 14\nended 34\n"_s;
    // The x values alternate up to sample 9, which is 1, and stay there: nine strong changes, then
    // rests at 10 to 13.
    QTest::newRow("standard input") << QStringList{u"-"_s, u"--sound-ms"_s, u"0"_s}
                                    << QByteArray("0,0,-1\n1,0,-1\n0,0,-1\n1,0,-1\n0,0,-1\n1,0,-1\n0,0,-1\n"
                                                  "1,0,-1\n0,0,-1\n1,0,-1\n1,0,-1\n1,0,-1\n1,0,-1\n1,0,-1\n")
                                    << 0 << u"recognised 9\nended 13\n"_s;
    QTest::newRow("no event") << QStringList{shippedTrace(u"gentle.csv"_s)} << QByteArray() << 0 << u""_s;
    // Exit code 1 stands for a trace that cannot be read or parsed, 2 for wrong arguments. A trace
    // without events is a success with empty output.
    QTest::newRow("missing file") << QStringList{u"/nonexistent/trace.csv"_s} << QByteArray() << 1 << u""_s;
    QTest::newRow("malformed trace") << QStringList{u"-"_s} << QByteArray("0,0,-1\nzero,0,-1\n") << 1 << u""_s;
    QTest::newRow("no trace") << QStringList{} << QByteArray() << 2 << u""_s;
    QTest::newRow("bad sound length") << QStringList{vigorous, u"--sound-ms"_s, u"-5"_s} << QByteArray() << 2 << u""_s;
    QTest::newRow("unknown option") << QStringList{vigorous, u"--fast"_s} << QByteArray() << 2 << u""_s;
}

void TestShake::cli()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    QProcess p;
    p.start(QStringLiteral(TUMOPAY_BUILD_DIR "/tools/cli/tumopay-cli"), QStringList{u"shake"_s} + args);
    QVERIFY(p.waitForStarted());
    p.write(input);
    // Ends the program's standard input. A run reading "-" would otherwise wait for more, and
    // waitForFinished would time out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), exitCode);
    if (exitCode != 0) {
        QVERIFY(!p.readAllStandardError().isEmpty());
        return;
    }
    if (expected.startsWith(u"analysis:"_s)) {
        // "analysis:vigorous.csv:0" splits into the marker, the file at 1 and the milliseconds at
        // 2, so a file name here must not contain a colon.
        const QStringList parts = expected.split(u':');
        const auto trace = ShakeTrace::load(shippedTrace(parts.at(1)));
        QVERIFY(trace);
        QString lines;
        for (const ShakeEvent& e : ShakeTraceAnalyzer::analyse(*trace, parts.at(2).toInt()))
            lines += (e.kind == ShakeEvent::Kind::Recognised ? u"recognised "_s : u"ended "_s)
                + QString::number(e.index) + u'\n';
        // Guards against a comparison of two empty texts, which would pass without showing
        // anything.
        QVERIFY(!lines.isEmpty());
        expected = lines;
    }
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), expected);
}

QTEST_GUILESS_MAIN(TestShake)
#include "test_shake.moc"
