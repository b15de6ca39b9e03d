// tumopay-cli fmt: what a screen will show for a value, by the client's own
// text helpers, for support engineers.
#include "clicommand.h"

#include "core/format/formathelpers.h"
#include "core/tracking/dcencode.h"

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Has to stay above reg, which copies it during start-up: objects in one source file are
// initialised in the order of their definitions.
const QString kUsage = u"fmt amount|card|email|mobile|dcencode|dcencode2 VALUE"_s;

QString boolText(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

int runFmt(const QStringList& args)
{
    // Built on the first call and kept. The lambdas give helpers with different result types one
    // signature, with the two checks going through boolText(). A new kind also needs adding to
    // kUsage and to the message for unknown kinds.
    static const std::map<QString, std::function<QString(const QString&)>> kinds = {
        {u"amount"_s, [](const QString& v) { return amountStringFromOldAmountString(v); }},
        {u"card"_s, [](const QString& v) { return omitCardNumberFromCardNumber(v); }},
        {u"email"_s, [](const QString& v) { return boolText(isValidEmail(v)); }},
        {u"mobile"_s, [](const QString& v) { return boolText(isValidMobileNumber(v)); }},
        {u"dcencode"_s, [](const QString& v) { return dcEncode_UTF8(v); }},
        {u"dcencode2"_s, [](const QString& v) { return dcEncode_2_UTF8(v); }},
    };
    // Exactly a kind and one value; a value with blanks has to be quoted in the shell to arrive as
    // one argument.
    if (args.size() != 2) {
        Cli::err(u"usage: tumopay-cli "_s + kUsage);
        return 2;
    }
    const auto kind = kinds.find(args.at(0));
    if (kind == kinds.end()) {
        Cli::err(u"tumopay-cli fmt: unknown kind '%1' (amount, card, email, mobile, dcencode or dcencode2)"_s
                     .arg(args.at(0)));
        return 2;
    }
    Cli::out(kind->second(args.at(1)));
    return 0;
}

const CliRegistration reg({u"fmt"_s, kUsage,
                           u"VALUE as a screen shows it: display amount, masked card number, e-mail or "
                           u"mobile check (true/false), or a tracking encoding"_s,
                           runFmt});

} // namespace
