#pragma once

#include <QString>
#include <QStringList>

// "Restart phone": the program ends as when its window is closed (the
// termination steps run, the automation socket is closed) and starts again in
// the same process, with the same arguments and so the same profile. A parent
// that waits for the process (scripts/run) keeps waiting for the new phone.
class PhoneRestart final
{
public:
    // The program and its arguments as it was started; set once at start.
    static void setCommandLine(const QString& program, const QStringList& arguments);
    static QStringList arguments();

    // Asks for a restart and ends the event loop soon; options are set to
    // new values in the new command line (e.g. {"--zoom", "150"}).
    static void request(const QList<std::pair<QString, QString>>& options = {});
    static bool isRequested();
    // The command line of the restart.
    static QStringList restartArguments();

    // Replaces the process by the restart; returns only on failure, with
    // the error.
    static QString exec();

    // arguments with every "--name VALUE" / "--name=VALUE" replaced by one
    // "--name value" at the end.
    static QStringList withOption(const QStringList& arguments, const QString& name, const QString& value);

    // Tests: nothing requested.
    static void reset();
};
