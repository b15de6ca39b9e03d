#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The --help and --version answers of the project's programs: every option
// on one line ("  --name VALUE   what it does"), nothing wrapped, and both
// answered from the raw arguments before any platform plugin is loaded.
class CommandLineHelp final
{
public:
    struct Entry
    {
        QString left;    // "--profile DIR", "customers list"
        QString text;    // what it does, one line
    };

    // usage first ("usage: tumopay [OPTIONS]"), then the description, then
    // each section as a title line and one line per entry, then the footer.
    CommandLineHelp(QString usage, QString description);
    void addSection(const QString& title, const QList<Entry>& entries);
    // The options as entries; those hidden from help are left out.
    void addOptions(const QString& title, const QList<QCommandLineOption>& options);
    void setFooter(const QString& footer) { m_footer = footer; }
    QString text() const;

    static Entry entryFor(const QCommandLineOption& option);

    enum class Request { Help, Version };
    // Whether arguments (without the program name) ask for help or the
    // version; arguments after a lone "--" do not count.
    static std::optional<Request> requested(const QStringList& arguments);
    // Writes text to standard output.
    static void print(const QString& text);

private:
    QString m_usage;
    QString m_description;
    QList<std::pair<QString, QList<Entry>>> m_sections;
    QString m_footer;
};
