// Response tree build from XML answers beside bare parser passes over the
// same bytes: expat with empty handlers, QXmlStreamReader reading every
// token, and a pugixml DOM parse. Prints the ratios at the end.
#include "core/tree/xmltreebuilder.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

enum Shape { Records, Deep, Siblings };
const char* const kShapeNames[] = {"records", "deep", "siblings"};
const qsizetype kSizes[] = {100 * 1024, 1024 * 1024, 10 * 1024 * 1024};

// An answer of about `size` bytes. Records: a list of account records.
// Deep: blocks nested 200 levels. Siblings: leaf lists of up to 100 000
// same-name elements (the most one parent can hold).
QByteArray makeAnswer(Shape shape, qsizetype size)
{
    QByteArray x;
    x.reserve(size + 4096);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data><errCode>000</errCode><errMsg></errMsg><responseBody>";
    int n = 0;
    switch (shape) {
    case Records:
        x += "<accList>";
        while (x.size() < size) {
            x += "\n  <Element><accountNum>6222" + QByteArray::number(100000000 + n)
                + "</accountNum><alias>工资卡</alias><accountName>张三</accountName>"
                  "<openAccBank>示例银行北京分行营业部</openAccBank><balance>12345.67</balance></Element>";
            ++n;
        }
        x += "</accList>";
        break;
    case Deep:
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
            for (int i = 0; i < 100000 && x.size() < size; ++i)
                x += "<Element>" + QByteArray::number(n++) + "</Element>";
            x += "</list>";
        }
        break;
    }
    x += "</responseBody></Data>";
    return x;
}

const QByteArray& answer(Shape shape, int sizeIndex)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    auto& a = cache[{shape, sizeIndex}];
    if (a.isEmpty())
        a = makeAnswer(shape, kSizes[sizeIndex]);
    return a;
}

void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

void bareExpat(benchmark::State& state, Shape shape, int sizeIndex)
{
    const QByteArray& xml = answer(shape, sizeIndex);
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, noStart, noEnd);
        XML_SetCharacterDataHandler(p, noText);
        const bool ok = XML_Parse(p, xml.constData(), int(xml.size()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(p);
        if (!ok)
            state.SkipWithError("expat failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

void treeBuild(benchmark::State& state, Shape shape, int sizeIndex)
{
    const QByteArray& xml = answer(shape, sizeIndex);
    for (auto _ : state) {
        ParsedTree t = XmlTreeBuilder::parse(xml);
        if (!t.ok())
            state.SkipWithError(qPrintable(t.error));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

void qxmlStream(benchmark::State& state, Shape shape, int sizeIndex)
{
    const QByteArray& xml = answer(shape, sizeIndex);
    for (auto _ : state) {
        QXmlStreamReader r(xml);
        qsizetype touched = 0;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement: touched += r.name().size(); break;
            case QXmlStreamReader::Characters: touched += r.text().size(); break;
            default: break;
            }
        }
        if (r.hasError())
            state.SkipWithError("QXmlStreamReader failed");
        benchmark::DoNotOptimize(touched);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

void pugiParse(benchmark::State& state, Shape shape, int sizeIndex)
{
    const QByteArray& xml = answer(shape, sizeIndex);
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(xml.constData(), size_t(xml.size()));
        if (!r)
            state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

// Collects the time per iteration of every run to print the ratios.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;   // name -> seconds per iteration
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            // With --benchmark_repetitions the median stands for the run.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration && !seconds.count(r.run_name.function_name))
                seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
            else if (median)
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1e3;   // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string runName(const char* kind, int shape, int sizeIndex)
{
    return std::string(kind) + "/" + kShapeNames[shape] + "/" + std::to_string(sizeIndex);
}

void printRatios(const RatioReporter& rep)
{
    const char* sizeNames[] = {"100 KB", "1 MB", "10 MB"};
    std::printf("\nTree build compared with the bare passes over the same bytes (time ratio; lower is faster):\n");
    std::printf("%-9s %-7s %12s %10s %12s %12s %10s\n", "shape", "size", "tree ms", "tree/expat", "tree/QXmlSR",
                "tree/pugixml", "ns/byte");
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 3; ++i) {
            const auto get = [&](const char* kind) {
                const auto it = rep.seconds.find(runName(kind, s, i));
                return it == rep.seconds.end() ? 0.0 : it->second;
            };
            const double tree = get("tree"), expat = get("expat"), qxml = get("qxmlstream"), pugi = get("pugixml");
            if (tree <= 0)
                continue;
            const double bytes = double(answer(Shape(s), i).size());
            std::printf("%-9s %-7s %12.3f %10.2f %12.2f %12.2f %10.2f\n", kShapeNames[s], sizeNames[i], tree * 1e3,
                        expat > 0 ? tree / expat : 0, qxml > 0 ? tree / qxml : 0, pugi > 0 ? tree / pugi : 0,
                        tree * 1e9 / bytes);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    using Fn = void (*)(benchmark::State&, Shape, int);
    const std::pair<const char*, Fn> kinds[] = {
        {"tree", treeBuild}, {"expat", bareExpat}, {"qxmlstream", qxmlStream}, {"pugixml", pugiParse}};
    for (int s = 0; s < 3; ++s) {
        for (const auto& [name, fn] : kinds) {
            for (int i = 0; i < 3; ++i) {
                benchmark::RegisterBenchmark(runName(name, s, i).c_str(), fn, Shape(s), i)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
