/*
 * Reads a recorded accelerometer trace from CSV text into samples, with an optional flag for each
 * telling whether the start sound was playing. load() fetches the file and parse() does the work:
 * the first line that is neither blank nor a comment fixes the column layout, and later lines are
 * converted by it. The first bad line abandons the whole trace and reports its number. The flags
 * are stored in step with the samples, so one index serves both.
 */
#include "shaketrace.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An empty cell counts as "not playing". On an unknown word *value is left untouched.
bool parseFlag(const QString& text, bool* value)
{
    const QString t = text.trimmed().toLower();
    if (t == u"1"_s || t == u"true"_s || t == u"yes"_s) {
        *value = true;
        return true;
    }
    if (t == u"0"_s || t == u"false"_s || t == u"no"_s || t.isEmpty()) {
        *value = false;
        return true;
    }
    return false;
}

} // namespace

bool ShakeTrace::soundPlaying(size_t index) const
{
    // A trace without a sound column, or an index past its end, answers false.
    return m_hasSound && index < m_sound.size() && m_sound[index];
}

std::optional<ShakeTrace> ShakeTrace::parse(QByteArrayView csv, QString* error)
{
    auto fail = [error](int line, const QString& why) -> std::optional<ShakeTrace> {
        if (error)
            *error = u"line %1: %2"_s.arg(line).arg(why);
        return std::nullopt;
    };

    ShakeTrace trace;
    // Column positions of x, y, z and sound; sound -1 when absent.
    std::array<int, 4> column = {0, 1, 2, -1};
    bool columnsKnown = false;

    const QStringList lines = QString::fromUtf8(csv).split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // of an editor.
        const int lineNo = n + 1;
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u',');

        if (!columnsKnown) {
            columnsKnown = true;
            bool numeric = false;
            cells.first().trimmed().toDouble(&numeric);
            // The first cell alone decides: "x,y,z" is a header, while "0.1,0.2,0.9" is already
            // data and falls through to be stored as the first sample.
            if (!numeric) {
                // Drops the positional defaults, so a missing name shows up as -1. Order is free
                // and unknown names are ignored: "time,z,y,x" gives {3, 2, 1, -1}.
                column = {-1, -1, -1, -1};
                for (int c = 0; c < cells.size(); ++c) {
                    const QString name = cells.at(c).trimmed().toLower();
                    if (name == u"x"_s)
                        column[0] = c;
                    else if (name == u"y"_s)
                        column[1] = c;
                    else if (name == u"z"_s)
                        column[2] = c;
                    else if (name == u"sound"_s)
                        column[3] = c;
                }
                if (column[0] < 0 || column[1] < 0 || column[2] < 0)
                    return fail(lineNo, u"the header must name the columns x, y and z"_s);
                trace.m_hasSound = column[3] >= 0;
                continue;
            }
            if (cells.size() == 4)
                column[3] = 3;
            else if (cells.size() != 3)
                return fail(lineNo, u"expected the columns x,y,z or x,y,z,sound"_s);
            trace.m_hasSound = column[3] >= 0;
        }

        // Only the rightmost column in use matters: {3, 2, 1, -1} needs 4 cells, and further cells
        // are ignored.
        int needed = std::max({column[0], column[1], column[2], column[3]}) + 1;
        if (cells.size() < needed)
            return fail(lineNo, u"expected %1 columns, found %2"_s.arg(needed).arg(cells.size()));

        double value[3];
        for (int axis = 0; axis < 3; ++axis) {
            bool ok = false;
            value[axis] = cells.at(column[axis]).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(value[axis]))
                return fail(lineNo, u"not a number: \"%1\""_s.arg(cells.at(column[axis]).trimmed()));
        }
        // Stored before the flag is checked; that is harmless because a bad flag discards the
        // whole trace.
        trace.m_samples.push_back({value[0], value[1], value[2]});

        if (trace.m_hasSound) {
            bool playing = false;
            if (!parseFlag(cells.at(column[3]), &playing))
                return fail(lineNo, u"sound must be 0 or 1, found \"%1\""_s.arg(cells.at(column[3]).trimmed()));
            trace.m_sound.push_back(playing);
        }
    }
    // An input with no data lines gives an empty trace, not an error.
    return trace;
}

std::optional<ShakeTrace> ShakeTrace::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"cannot read %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto trace = parse(file.readAll(), &why);
    if (!trace && error)
        *error = u"%1: %2"_s.arg(path, why);
    return trace;
}
