// Response tree build from XML answers beside a bare expat pass over the
// same bytes (and, with --all, QXmlStreamReader reading every token and a
// pugixml DOM parse), taken in turn round by round; then the memory a parse
// holds for each byte of the answer, and answers of hostile shapes that the
// builder must refuse early.
#include "bench/common/alternation.h"
#include "bench/common/figures.h"
#include "bench/common/stats.h"
#include "core/tree/blockcache.h"
#include "core/tree/xmltreebuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

// The values double as indexes: timeShapes and weighShapes count from 0 to 2, cast the count to
// Shape and use it to look up kShapeNames. A new shape needs a name at the same place and a higher
// loop bound.
enum Shape { Records, Deep, Siblings };
const char* const kShapeNames[] = {"records", "deep", "siblings"};
// Paired by index with kSizeNames. The same index picks the parses per pass in parsesPerPass and
// the budgets in timeShapes, so reordering the sizes changes both.
const qsizetype kSizes[] = {100 * 1024, 1024 * 1024, 10 * 1024 * 1024};
const char* const kSizeNames[] = {"100K", "1M", "10M"};

// Leaves Data and responseBody open; whoever appends the content must also close both, as
// makeAnswer and makeDistinctNames do on their last append.
QByteArray envelopeStart()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data><errCode>000</errCode><errMsg></errMsg><responseBody>";
}

// An answer of about `size` bytes. Records: a list of account records.
// Deep: blocks nested 200 levels. Siblings: leaf lists of up to 100 000
// same-name elements (the most one parent can hold).
QByteArray makeAnswer(Shape shape, qsizetype size)
{
    QByteArray x;
    // The loops test the size before they append, so an answer overshoots by up to one item and
    // the closing tags. The largest item is a Deep block of about 3,040 bytes (200 opening tags of
    // 7 bytes, 200 closing ones of 8, and the value), which the spare 4096 covers without a
    // reallocation.
    x.reserve(size + 4096);
    x += envelopeStart();
    int n = 0;
    switch (shape) {
    case Records:
        x += "<accList>";
        while (x.size() < size) {
            // Adding n to 100000000 keeps the number at nine digits, so account numbers are
            // distinct and equally long: the first is 6222100000000, the next 6222100000001.
            x += "\n  <Element><accountNum>6222" + QByteArray::number(100000000 + n)
                + "</accountNum><alias>工资卡</alias><accountName>张三</accountName>"
                  "<openAccBank>示例银行北京分行营业部</openAccBank><balance>12345.67</balance></Element>";
            ++n;
        }
        x += "</accList>";
        break;
    case Deep:
        // The nesting starts afresh in each block, so a larger answer has more blocks and not a
        // greater depth.
        while (x.size() < size) {
            x += "<block>";
            for (int i = 0; i < 200; ++i)
                x += "<level>";
            x += "<value>" + QByteArray::number(n++) + "</value>";
            for (int i = 0; i < 200; ++i)
                x += "</level>";
            x += "</block>";
        }
        break;
    case Siblings:
        while (x.size() < size) {
            x += "<list>";
            // The size is tested here as well, or the last list would run on to its full 100 000
            // elements. An element takes 20 to 25 bytes, so one list covers 100K and 1M, while 10M
            // needs five, the last one cut short.
            for (int i = 0; i < 100000 && x.size() < size; ++i)
                x += "<Element>" + QByteArray::number(n++) + "</Element>";
            x += "</list>";
        }
        break;
    }
    x += "</responseBody></Data>";
    return x;
}

// 10^6 distinct element names in one parent, about 10 MB: numbered names
// (the exact key rule) or names that end in a letter (the counted rule).
QByteArray makeDistinctNames(bool numbered)
{
    QByteArray x = envelopeStart();
    x.reserve(12 * 1000 * 1000);
    for (int i = 0; i < 1000000; ++i) {
        // Gives n0, n1, ... or x0y, x1y, ...; the trailing letter keeps the name from ending in
        // its number. With markup that comes to about 9.9 MB or 10.9 MB, both within the reserved
        // 12 million bytes.
        const QByteArray name = numbered ? QByteArray("n" + QByteArray::number(i)) : QByteArray("x" + QByteArray::number(i) + "y");
        x += "<" + name + "/>";
    }
    x += "</responseBody></Data>";
    return x;
}

// Empty handlers keep the cost of expat's callbacks in the baseline while doing no work in them.
void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

// Creates and frees a parser on every call, so its setup is part of the timed pass. XML_TRUE marks
// the buffer as the whole document, which makes an element left open an error.
bool bareExpat(const QByteArray& xml)
{
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, noStart, noEnd);
    XML_SetCharacterDataHandler(p, noText);
    const bool ok = XML_Parse(p, xml.constData(), int(xml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

// Adds up the lengths of names and texts so that the reader's results are really fetched. Returns
// that sum, or -1 if the XML is malformed.
qsizetype qxmlStream(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    qsizetype touched = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: touched += r.name().size(); break;
        case QXmlStreamReader::Characters: touched += r.text().size(); break;
        default: break;
        }
    }
    return r.hasError() ? -1 : touched;
}

// load_buffer parses a copy of its own and leaves the bytes as they were, so the same answer can
// be parsed again in the next pass; parsing in place would alter it.
bool pugiParse(const QByteArray& xml)
{
    pugi::xml_document doc;
    return bool(doc.load_buffer(xml.constData(), size_t(xml.size())));
}

void fatal(const QString& why)
{
    std::fprintf(stderr, "bench_tree: %s\n", qPrintable(why));
    std::exit(1);
}

// Reads one field of /proc/self/status in kB. A line such as "VmRSS:   51200 kB" loses its key, is
// trimmed and split at the space, which gives 51200. The colon in the key stops a match on a
// longer field name. Returns -1 if the file or the field is absent.
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The most memory the process held above its start while fn ran, with
// nothing kept from earlier parses.
qint64 peakGrowthBytes(const std::function<void()>& fn)
{
    // Cached blocks and free heap pages still count as resident. Unless they are given back first,
    // fn could reuse them and its growth would look too small.
    BlockCache::instance()->releaseCached();
    malloc_trim(0);
    // Writing 5 to clear_refs sets the kernel's peak resident size (VmHWM) back to the current
    // one; otherwise an earlier, larger parse would still be the peak.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;   // the peak cannot be reset here
    // QFile buffers the write, so closing hands the 5 to the kernel. This has to happen before fn
    // runs.
    clear.close();
    const qint64 before = statusKb("VmRSS");
    fn();
    // With 50000 kB before and a peak of 62000 kB the result is 12000 * 1024 = 12288000 bytes. The
    // peak outlives what fn frees, so a tree dropped inside fn still counts.
    return (statusKb("VmHWM") - before) * 1024;
}

struct Options
{
    int rounds = 11;
    bool all = false;
    bool quick = false;
};

// Enough parses in one pass that a pass takes about as long at every size.
int parsesPerPass(int sizeIndex, bool quick)
{
    // 100 parses of 100K, 10 of 1M or 1 of 10M each come to about 10 MB a pass. Quick gives 20, 2
    // and 1; the lower bound is needed because 1 / 5 is 0 in integers.
    const int n = sizeIndex == 0 ? 100 : sizeIndex == 1 ? 10 : 1;
    return quick ? std::max(1, n / 5) : n;
}

void timeShapes(const Options& opt, Figures& figures)
{
    std::printf("\nTree build against a bare expat pass over the same bytes, %d rounds taken in turn; "
                "ratio: median of the rounds' tree/expat; cv: coefficient of variation of the passes; "
                "faults: minor page faults a pass\n",
                opt.rounds);
    std::printf("%-9s %-5s %9s %9s %7s %7s %7s %9s %9s%s\n", "shape", "size", "tree ms", "expat ms", "ratio", "cv tree",
                "cv exp", "flt tree", "flt exp", opt.all ? "  tree/QXmlSR tree/pugixml" : "");
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 3; ++i) {
            if (opt.quick && i == 2)
                continue;
            const QByteArray xml = makeAnswer(Shape(s), kSizes[i]);
            const int k = parsesPerPass(i, opt.quick);
            // Checks once, outside the timing, that both parsers take the answer, since the expat
            // pass below ignores its result.
            if (!bareExpat(xml) || !XmlTreeBuilder::parse(xml).ok())
                fatal(QStringLiteral("the %1 answer does not parse").arg(QLatin1StringView(kShapeNames[s])));
            // The passes capture xml and k by reference, so alt.run must finish before this loop
            // body ends.
            Alternation alt;
            alt.add("expat", [&] {
                for (int j = 0; j < k; ++j)
                    bareExpat(xml);
            });
            alt.add("tree", [&] {
                for (int j = 0; j < k; ++j) {
                    // The tree dies at the end of each turn, so freeing it is timed along with
                    // building it.
                    const ParsedTree t = XmlTreeBuilder::parse(xml);
                    if (!t.ok())
                        fatal(t.error);
                }
            });
            if (opt.all) {
                alt.add("qxmlstream", [&] {
                    for (int j = 0; j < k; ++j)
                        qxmlStream(xml);
                });
                alt.add("pugixml", [&] {
                    for (int j = 0; j < k; ++j)
                        pugiParse(xml);
                });
            }
            alt.run(opt.rounds);
            // The ratio needs no division by k because both passes run k parses; the times and
            // faults printed below are divided to give figures for one parse.
            const double ratio = alt.pairedRatio("tree", "expat");
            const double cvTree = alt.cvPercent("tree"), cvExpat = alt.cvPercent("expat");
            std::printf("%-9s %-5s %9.3f %9.3f %7.3f %6.1f%% %6.1f%% %9.0f %9.0f", kShapeNames[s], kSizeNames[i],
                        alt.medianMs("tree") / k, alt.medianMs("expat") / k, ratio, cvTree, cvExpat,
                        alt.medianFaults("tree") / k, alt.medianFaults("expat") / k);
            if (opt.all)
                std::printf("  %11.2f %12.2f", alt.pairedRatio("tree", "qxmlstream"), alt.pairedRatio("tree", "pugixml"));
            std::printf("\n");
            std::fflush(stdout);

            const std::string id = std::string("tree.") + kShapeNames[s] + "." + kSizeNames[i];
            const std::string what = std::string("XML to tree, ") + kShapeNames[s] + " " + kSizeNames[i] + ", over a bare expat pass";
            // Records may take 1.3 times expat at every size; Deep and Siblings get 1.4 at 10M and
            // 1.3 below it.
            const double budget = s == Records ? 1.3 : i == 2 ? 1.4 : 1.3;
            // Records are held to a budget at every size, the other shapes only from 1M up; their
            // 100K results are just printed.
            if (s == Records || i >= 1)
                figures.atMost(id, ratio, budget, "x", what);
            // A cv of 3% for the tree against 2% for expat gives 1.5, within the 2.0 allowed. A
            // zero expat cv yields 0 in place of a division by zero. Quick runs skip the 10M size
            // and so record no such figure.
            if (s != Records && i == 2) {
                // Variation within twice expat's own on the same machine at the same time.
                figures.atMost(id + ".cv", cvExpat > 0 ? cvTree / cvExpat : 0, 2.0, "x expat's",
                               "its variation (cv " + std::to_string(cvTree).substr(0, 4) + "% against expat's "
                                   + std::to_string(cvExpat).substr(0, 4) + "%)");
            }
        }
    }
}

void weighShapes(const Options& opt, Figures& figures)
{
    std::printf("\nMemory a parse holds at its peak for each byte of the answer (tree and parser, nothing kept "
                "from earlier parses):\n");
    // One size is enough here, as the result is given per byte: 1M in a quick run, otherwise 10M.
    const int i = opt.quick ? 1 : 2;
    for (int s = 0; s < 3; ++s) {
        const QByteArray xml = makeAnswer(Shape(s), kSizes[i]);
        bool ok = false;
        const qint64 peak = peakGrowthBytes([&] { ok = XmlTreeBuilder::parse(xml).ok(); });
        // Without a peak, or with a failed parse, the shape is left out of the figures so that a
        // meaningless number does not land in the table.
        if (peak < 0 || !ok) {
            std::printf("%-9s %-5s not measured\n", kShapeNames[s], kSizeNames[i]);
            continue;
        }
        const double perByte = double(peak) / double(xml.size());
        std::printf("%-9s %-5s %8.1f MiB  %5.2f bytes a byte\n", kShapeNames[s], kSizeNames[i], double(peak) / 1048576.0,
                    perByte);
        // Recorded without a limit, unlike the ratios, which go through atMost.
        figures.report(std::string("tree.") + kShapeNames[s] + "." + kSizeNames[i] + ".memory", perByte, "B/B",
                       "peak memory of the parse for each answer byte");
    }
}

void hostileShapes(Figures& figures)
{
    std::printf("\nAnswers of 10^6 distinct element names (about 10 MB each) must be refused early:\n");
    for (const bool numbered : {true, false}) {
        const QByteArray xml = makeDistinctNames(numbered);
        // Declared outside the lambda so that the verdict and the error text can still be read
        // after the measurement.
        ParsedTree result;
        QElapsedTimer timer;
        const qint64 peak = peakGrowthBytes([&] {
            // Started inside the measured function, so that emptying the caches and resetting the
            // peak do not count as parse time.
            timer.start();
            result = XmlTreeBuilder::parse(xml);
        });
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double perByte = double(peak) / double(xml.size());
        const char* kind = numbered ? "numbered" : "lettered";
        std::printf("%-9s %.1f MB: %s after %.1f ms, peak %.1f MiB (%.2f bytes a byte)%s%s\n", kind,
                    double(xml.size()) / 1e6, result.ok() ? "ACCEPTED" : "refused", ms, double(peak) / 1048576.0,
                    perByte, result.ok() ? "" : ": ", qPrintable(result.error));
        const std::string id = std::string("tree.hostile.") + kind;
        // The limit is 0, so a single accepted answer, recorded as 1, goes over it.
        figures.atMost(id + ".accepted", result.ok() ? 1 : 0, 0, "", "10^6 distinct names accepted (1) or refused (0)");
        // The limit is the builder's own constant, so this check follows when that constant
        // changes.
        figures.atMost(id + ".memory", perByte, XmlTreeBuilder::maxBytesPerInputByte, "B/B",
                       "peak memory for each byte of such an answer");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_tree"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the response tree build from XML answers against a bare expat pass, weighs its memory, and\n"
        "checks that answers of hostile shapes are refused. Ends with the figures and their budgets."));
    parser.addHelpOption();
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds of passes taken in turn (default 11)."),
                                    QStringLiteral("N"), QStringLiteral("11"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Also time QXmlStreamReader and pugixml."));
    const QCommandLineOption quick(QStringLiteral("quick"),
                                   QStringLiteral("Fewer parses and no 10 MB answers: a check that it runs."));
    parser.addOptions({rounds, all, quick});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options it knows.
    parser.process(app);

    Options opt;
    bool okRounds = false;
    opt.rounds = parser.value(rounds).toInt(&okRounds);
    // toInt clears okRounds on text that is not a number, and the range keeps out zero and
    // negative counts before any pass is set up.
    if (!okRounds || opt.rounds < 1 || opt.rounds > 1000)
        fatal(QStringLiteral("--rounds takes a number from 1 to 1000"));
    opt.all = parser.isSet(all);
    opt.quick = parser.isSet(quick);

    // The three measurements add to this one object, so the table must be printed after the last
    // of them.
    Figures figures;
    Figures::printLoad("start");
    timeShapes(opt, figures);
    weighShapes(opt, figures);
    hostileShapes(figures);
    Figures::printLoad("end");
    figures.printTable();
    return 0;
}
