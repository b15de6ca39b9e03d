#pragma once

#include <QString>

// One entry of the server's upgrade list: what it says about one installed
// version.
struct VersionData
{
    QString version;    // an installed version number, one-point form
    QString hintMsg;    // the offer's message ("updateDetails")
    QString hintFlag;   // the rule ("updateState")
};
