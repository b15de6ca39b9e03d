// tumopay-cli device-id: the device identifier of a profile, made and stored
// there on first use exactly as the app does.
#include "clicommand.h"

#include "core/common/profile.h"
#include "core/security/deviceidentifier.h"
#include "core/security/primaryinterface.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

int runDeviceId(const QStringList& args)
{
    QCommandLineParser p;
    const QCommandLineOption profile(u"profile"_s, u"profile folder"_s, u"DIR"_s);
    const QCommandLineOption machine(u"real-hardware-address"_s, u"use this machine's interface address"_s);
    p.addOption(profile);
    p.addOption(machine);
    // QCommandLineParser takes the first list item as the program name, so the command name is put
    // in front of args. parse() only reports a failure, which leaves the usage text and exit
    // status to this function.
    if (!p.parse(QStringList{u"device-id"_s} + args) || !p.positionalArguments().isEmpty() || !p.isSet(profile)) {
        Cli::err(u"usage: tumopay-cli device-id --profile DIR [--real-hardware-address]"_s);
        return 2;
    }
    // The profile and the address source must both be set before getDeviceId(), since the
    // identifier is made and stored on first use and a later change would come too late.
    Profile::setCurrentDirectory(p.value(profile));
    PrimaryInterface::setSource(p.isSet(machine) ? PrimaryInterface::Source::Machine
                                                 : PrimaryInterface::Source::Profile);
    Cli::out(DeviceIdentifier::getDeviceId());
    return 0;
}

const CliRegistration reg({u"device-id"_s, u"device-id --profile DIR [--real-hardware-address]"_s,
                           u"the profile's \"deviceID\" (made and stored on first use, like the app)"_s, runDeviceId});

} // namespace
