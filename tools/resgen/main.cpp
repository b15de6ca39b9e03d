// tumopay-resgen: draws every picture of the application at 2x into a folder,
// or an overview sheet of them.
#include "contactsheet.h"
#include "picturecatalog.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Saves each catalogue picture under its own name and stops with 1 at the first failure. Old files
// are removed only once every picture has been written, so a failed run deletes nothing.
int writePictures(const QString& outDir)
{
    QTextStream err(stderr);
    QDir dir(outDir);
    // mkpath on "." creates the folder itself with its missing parents, and also succeeds when the
    // folder is already there.
    if (!dir.mkpath(u"."_s)) {
        err << "tumopay-resgen: cannot create " << outDir << Qt::endl;
        return 1;
    }
    QSet<QString> names;
    for (const PictureCatalog::Entry& e : PictureCatalog::entries()) {
        names.insert(e.name);
        const QString path = dir.filePath(e.name);
        if (!PictureCatalog::render(e).save(path, "PNG")) {
            err << "tumopay-resgen: cannot write " << path << Qt::endl;
            return 1;
        }
    }
    // A picture dropped from the table must not linger in the bundle.
    const QStringList existing = dir.entryList({u"*.png"_s}, QDir::Files);
    // Looks only at PNG files directly inside the folder. A PNG of unknown name is deleted, so
    // OUTDIR must not be shared with pictures from elsewhere.
    for (const QString& file : existing) {
        if (!names.contains(file))
            dir.remove(file);
    }
    return 0;
}
} // namespace

// The modes exclude each other: --list wins over --contact-sheet, which wins over OUTDIR. The code
// returns 0 on success, 1 when something cannot be written and 2 for wrong usage.
int main(int argc, char* argv[])
{
    // Drawing text needs a platform; the generator never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor loads the platform plugin, so the variable has to be set before it; a value
    // given by the caller is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tumopay-resgen"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Draws the application's pictures at 2x into OUTDIR."_s);
    parser.addHelpOption();
    const QCommandLineOption sheetOption(u"contact-sheet"_s, u"Writes an overview of all pictures to FILE."_s, u"FILE"_s);
    const QCommandLineOption listOption(u"list"_s, u"Prints each picture's name, size in points and caps."_s);
    const QCommandLineOption matchOption(u"match"_s, u"Puts only pictures whose name matches the regular expression RE on the sheet."_s, u"RE"_s);
    const QCommandLineOption widthOption(u"sheet-width"_s, u"Width of the sheet in points (default 1600)."_s, u"POINTS"_s, u"1600"_s);
    const QCommandLineOption scaleOption(u"sheet-scale"_s, u"Pixels per point of the sheet (default 1)."_s, u"N"_s, u"1"_s);
    parser.addOption(sheetOption);
    parser.addOption(matchOption);
    parser.addOption(widthOption);
    parser.addOption(scaleOption);
    parser.addOption(listOption);
    parser.addPositionalArgument(u"OUTDIR"_s, u"Folder the pictures are written to."_s);
    // Prints and exits by itself for --help and for unknown options, so the code below sees only
    // options that were parsed.
    parser.process(app);

    QTextStream out(stdout);
    if (parser.isSet(listOption)) {
        for (const PictureCatalog::Entry& e : PictureCatalog::entries()) {
            out << e.name << '\t' << e.points.width() << 'x' << e.points.height();
            if (!e.caps.isNull())
                out << "\tcaps " << e.caps.top() << ',' << e.caps.left() << ',' << e.caps.bottom() << ','
                    << e.caps.right();
            out << '\n';
        }
        return 0;
    }
    if (parser.isSet(sheetOption)) {
        const QString file = parser.value(sheetOption);
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QRegularExpression match(parser.value(matchOption));
        if (!match.isValid()) {
            QTextStream(stderr) << "tumopay-resgen: bad --match: " << match.errorString() << Qt::endl;
            return 2;
        }
        QList<PictureCatalog::Entry> chosen;
        for (const PictureCatalog::Entry& e : PictureCatalog::entries()) {
            // Matches anywhere in the name and minds case. Without --match the pattern is empty
            // and matches every name.
            if (e.name.contains(match))
                chosen.append(e);
        }
        // Text that is not a number becomes 0 and so ends at the lower bound: "abc" gives 200 and
        // "9000" gives 4000.
        const int width = qBound(200, parser.value(widthOption).toInt(), 4000);
        const int scale = qBound(1, parser.value(scaleOption).toInt(), 4);
        if (!ContactSheet::render(chosen, width, scale).save(file, "PNG")) {
            QTextStream(stderr) << "tumopay-resgen: cannot write " << file << Qt::endl;
            return 1;
        }
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    return writePictures(args.first());
}
