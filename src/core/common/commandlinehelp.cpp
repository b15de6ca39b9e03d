/*
 * Builds the plain-text help of a command-line program from titled sections of two-column entries,
 * and spots help and version requests in raw arguments. Sections keep the order in which they were
 * added, and nothing is laid out until text() walks them twice: first to measure the left column,
 * then to write the lines. The static functions need no instance, so requested() can run before
 * any help is built.
 */
#include "core/common/commandlinehelp.h"

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

CommandLineHelp::CommandLineHelp(QString usage, QString description)
    : m_usage(std::move(usage)), m_description(std::move(description))
{
}

void CommandLineHelp::addSection(const QString& title, const QList<Entry>& entries)
{
    m_sections.append({title, entries});
}

void CommandLineHelp::addOptions(const QString& title, const QList<QCommandLineOption>& options)
{
    QList<Entry> entries;
    for (const QCommandLineOption& o : options) {
        if (!o.flags().testFlag(QCommandLineOption::HiddenFromHelp))
            entries.append(entryFor(o));
    }
    addSection(title, entries);
}

CommandLineHelp::Entry CommandLineHelp::entryFor(const QCommandLineOption& option)
{
    QStringList names;
    // One-letter names take one dash and longer ones two: the names "p" and "profile" with the
    // value name "DIR" become "-p, --profile DIR".
    for (const QString& n : option.names())
        names.append((n.size() == 1 ? u"-"_s : u"--"_s) + n);
    QString left = names.join(u", "_s);
    if (!option.valueName().isEmpty())
        left += u' ' + option.valueName();
    // A description is one line here, whatever its source says.
    QString text = option.description().simplified();
    const QStringList defaults = option.defaultValues();
    // A description that already contains "default" keeps its own wording, so the value is not
    // stated twice.
    if (!defaults.isEmpty() && !text.contains(u"default"_s))
        text += u" (default: %1)"_s.arg(defaults.join(u", "_s));
    return {left, text};
}

QString CommandLineHelp::text() const
{
    qsizetype width = 0;
    for (const auto& [title, entries] : m_sections) {
        for (const Entry& e : entries)
            width = std::max(width, e.left.size());
    }
    // A very long left column would push every description off the screen.
    width = std::min<qsizetype>(width, 34);

    QString out = m_usage + u'\n';
    if (!m_description.isEmpty())
        out += m_description + u'\n';
    for (const auto& [title, entries] : m_sections) {
        out += u'\n' + title + u'\n';
        for (const Entry& e : entries) {
            QString line = u"  "_s + e.left;
            // Descriptions line up at width + 4: with width 20, a left text of 9 characters gets
            // 13 spaces. One longer than the cap, say 40 against 34, would give a negative count,
            // so at least 2 spaces are kept.
            if (!e.text.isEmpty())
                line += QString(std::max<qsizetype>(2, width - e.left.size() + 2), u' ') + e.text;
            out += line + u'\n';
        }
    }
    if (!m_footer.isEmpty())
        out += u'\n' + m_footer + u'\n';
    return out;
}

std::optional<CommandLineHelp::Request> CommandLineHelp::requested(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        if (a == u"--"_s)
            break;
        // Whole arguments are compared and the first match wins, so "--version --help" asks for
        // the version.
        if (a == u"-h"_s || a == u"--help"_s || a == u"-help"_s || a == u"-?"_s || a == u"--help-all"_s)
            return Request::Help;
        if (a == u"-v"_s || a == u"--version"_s)
            return Request::Version;
    }
    return std::nullopt;
}

void CommandLineHelp::print(const QString& text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}
