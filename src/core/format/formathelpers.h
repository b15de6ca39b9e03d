#pragma once

#include "core/store/systemdate.h"

#include <QString>
#include <QStringList>

// Stateless text helpers shared by the screens: display amounts, masked card
// numbers, date texts, e-mail and phone checks and the city order of a
// province. None keeps state; none reports errors other than by its result.

// A server amount as shown to the customer: exactly two decimals, cut (never
// rounded) after the second; the empty text for an empty or non-numeric value.
QString amountStringFromOldAmountString(const QString& amount);

// A number written with the exponent letter (e.g. "1.25E1" for letter "E")
// rewritten as "%.2f"; a text without the letter is returned unchanged.
QString confvertEnumberTodoubleString(const QString& number, const QString& letter);

// First four characters, "****", last four, after removing blanks; shorter
// numbers are returned unchanged.
QString omitCardNumberFromCardNumber(const QString& cardNumber);

// The first ten characters of a date-time text ("2013-05-01 12:30:00" gives
// "2013-05-01").
QString formatDateString(const QString& dateTime);

// True when text contains a match of the POSIX extended regular expression
// pattern; false when the pattern does not compile.
bool regExpMatch(const QString& text, const QString& pattern);

// The e-mail pattern used by isValidEmail.
QString emailPattern();

// True when the text is an e-mail address by the e-mail pattern.
bool isValidEmail(const QString& text);

// True when the text is not empty and holds the ASCII digits 0-9 only (no
// length rule).
bool isValidMobileNumber(const QString& text);

// The cities of a province with its main cities first (each taken out of
// the list where it occurs, and placed in front even when absent), then the
// rest in the given order. Unknown provinces keep the list as it is.
QStringList sortCountyCityWithProvince(const QString& province, const QStringList& cities);

// The server day "yyyyMMdd" and the system date as "yyyyMMddHHmmss", for
// callers that reach every text helper through this header.
inline QString getSystemTimeString()
{
    return SystemDate::getSystemTimeString();
}
inline QString getCurrentTimeForSeconds()
{
    return SystemDate::getCurrentTimeForSeconds();
}
