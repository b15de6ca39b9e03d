/*
 * Gives the handlers one shared set of answer codes as QString constants. A code goes into a reply
 * through BankReply::error, which takes the message beside it, writes both into the envelope and
 * keeps the code as the outcome for the request log. The codes are text, not numbers: "010" would
 * lose its leading zero as an integer.
 */
#pragma once

#include <QString>

// The answer codes of the sandbox bank ("Data/errCode") with their texts
// ("Data/errMsg"). "000" is success and "400" an expired login, as the client
// expects; the others are the sandbox's own, listed in the README.
namespace BankCodes {
// BankReply::ok and the default argument of BankReply::envelope spell out the same "000", so a
// change here has to be made there too.
inline const QString kOk = QStringLiteral("000");
inline const QString kSessionExpired = QStringLiteral("400");
inline const QString kSystemBusy = QStringLiteral("001");
// No two constants share a value, so a code in an answer or in the log points to one outcome.
// Check the whole list before adding one; the gaps, such as 024 to 029, are free.
inline const QString kBadRequest = QStringLiteral("010");
inline const QString kOtpWrong = QStringLiteral("020");
inline const QString kOtpInvalid = QStringLiteral("021");
inline const QString kOtpTooSoon = QStringLiteral("022");
inline const QString kDeviceMismatch = QStringLiteral("023");
inline const QString kAccountUnknown = QStringLiteral("030");
inline const QString kInsufficientFunds = QStringLiteral("031");
inline const QString kOverLimit = QStringLiteral("032");
inline const QString kPayeeGone = QStringLiteral("033");
inline const QString kPayeeMismatch = QStringLiteral("034");
inline const QString kDuplicate = QStringLiteral("035");
inline const QString kSameAccount = QStringLiteral("036");
inline const QString kNoOrder = QStringLiteral("040");
inline const QString kNotAccepted = QStringLiteral("041");
inline const QString kOrderExpired = QStringLiteral("042");
inline const QString kWithdrawWrong = QStringLiteral("043");
inline const QString kWithdrawLocked = QStringLiteral("044");
inline const QString kNoReceiveAccount = QStringLiteral("050");
inline const QString kBadBank = QStringLiteral("051");
inline const QString kNameMismatch = QStringLiteral("052");
inline const QString kBadPosition = QStringLiteral("053");
inline const QString kOrderUnknown = QStringLiteral("060");
inline const QString kOrderChanged = QStringLiteral("061");
inline const QString kVcodeWrong = QStringLiteral("101");
inline const QString kPasswordWrong = QStringLiteral("102");
inline const QString kLocked = QStringLiteral("107");
inline const QString kIneligible = QStringLiteral("108");
inline const QString kSignForged = QStringLiteral("301");
inline const QString kSignStale = QStringLiteral("302");
inline const QString kBadChannel = QStringLiteral("303");
inline const QString kUnknownInterface = QStringLiteral("999");
} // namespace BankCodes
