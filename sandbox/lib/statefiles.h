#pragma once

#include <QString>

// The files testers edit in the state folder: the launch configuration
// (app_config.xml, "${SERVER}" standing for this server's address) and the
// terms-of-use page (terms.html). Written with defaults when missing.
class StateFiles final
{
public:
    static bool ensure(const QString& stateDir, QString* error);
    static QString defaultAppConfig();
    static QString defaultTerms();
};
