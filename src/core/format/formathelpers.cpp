#include "core/format/formathelpers.h"

#include <QByteArray>
#include <QHash>

#include <charconv>
#include <climits>
#include <limits>
#include <regex.h>

using namespace Qt::StringLiterals;

namespace {

// Past this many steps of ten every double is already 0 or infinite, so the
// loop ends early without changing the result.
constexpr int kMaxExponentSteps = 2000;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The text a C library parse would read a number from: leading blanks and
// one plus sign dropped.
QByteArray numberText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    QByteArray bytes = text.mid(i).toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    return bytes;
}

// Whether a decimal number text that does not fit a double is too large
// (rather than too small): where its first significant digit stands, plus
// its exponent, lies above the units.
bool isOverflow(const char* begin, const char* end)
{
    const char* p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    long long leadingPlace = 0;   // the power of ten of the first significant digit
    bool seenDot = false;
    bool found = false;
    long long intDigits = 0;
    long long zerosAfterDot = 0;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenDot = true;
        } else if (!found && *p == '0') {
            if (seenDot)
                ++zerosAfterDot;
        } else if (!found) {
            found = true;
            if (!seenDot)
                ++intDigits;
        } else if (!seenDot) {
            ++intDigits;
        }
    }
    if (!found)
        return false;
    leadingPlace = intDigits > 0 ? intDigits - 1 : -(zerosAfterDot + 1);
    long long exponent = 0;
    if (p < end) {
        ++p;
        if (p < end && *p == '+')
            ++p;
        const auto r = std::from_chars(p, end, exponent);
        if (r.ec == std::errc::result_out_of_range)
            return *p != '-';
    }
    // Both are far from the limits of long long here: the digits come from a
    // text in memory, and the exponent is saturated below.
    if (exponent > LLONG_MAX / 2)
        return true;
    if (exponent < LLONG_MIN / 2)
        return false;
    return leadingPlace + exponent > 0;
}

// The leading number of a text, read like a C library parse: blanks skipped,
// an optional sign, as many characters as form a number; 0 when none do.
// Past the range of a double it is infinite, below it zero, as the C library
// reads it.
double leadingDouble(const QString& text)
{
    const QByteArray bytes = numberText(text);
    double value = 0;
    const char* begin = bytes.constData();
    const auto result = std::from_chars(begin, begin + bytes.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const bool negative = bytes.startsWith('-');
        if (isOverflow(begin, result.ptr))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }
    return result.ec == std::errc() ? value : 0.0;
}

long long leadingInteger(const QString& text)
{
    const QByteArray bytes = numberText(text);
    long long value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return bytes.startsWith('-') ? LLONG_MIN : LLONG_MAX;
    return result.ec == std::errc() ? value : 0;
}

// Latin letters other than the exponent letters "e" and "E".
bool containsNonExponentLetter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (letter && u != u'e' && u != u'E')
            return true;
    }
    return false;
}

struct MainCities
{
    QHash<QString, QString> provinceCodes;
    QHash<QString, QStringList> citiesByCode;
};

const MainCities& mainCities()
{
    static const MainCities table = [] {
        MainCities t;
        const std::pair<const char16_t*, const char16_t*> codes[] = {
            {u"北京", u"11"}, {u"天津", u"12"}, {u"河北", u"13"}, {u"山西", u"14"}, {u"内蒙", u"15"},
            {u"辽宁", u"21"}, {u"吉林", u"22"}, {u"黑龙江", u"23"}, {u"上海", u"31"}, {u"江苏", u"32"},
            {u"浙江", u"33"}, {u"安徽", u"34"}, {u"福建", u"35"}, {u"江西", u"36"}, {u"山东", u"37"},
            {u"河南", u"41"}, {u"湖北", u"42"}, {u"湖南", u"43"}, {u"广东", u"44"}, {u"广西", u"45"},
            {u"海南", u"46"}, {u"四川", u"51"}, {u"贵州", u"52"}, {u"云南", u"53"}, {u"西藏", u"54"},
            {u"重庆", u"55"}, {u"陕西", u"61"}, {u"甘肃", u"62"}, {u"青海", u"63"}, {u"宁夏", u"64"},
            {u"新疆", u"65"},
        };
        for (const auto& [name, code] : codes)
            t.provinceCodes.insert(QString::fromUtf16(name), QString::fromUtf16(code));
        t.citiesByCode = {
            {u"11"_s, {u"北京"_s}},
            {u"12"_s, {u"天津"_s}},
            {u"21"_s, {u"大连"_s}},
            {u"31"_s, {u"上海"_s}},
            {u"32"_s, {u"南京"_s, u"苏州"_s}},
            {u"33"_s, {u"杭州"_s, u"宁波"_s}},
            {u"35"_s, {u"厦门"_s}},
            {u"37"_s, {u"青岛"_s, u"济南"_s}},
            {u"44"_s, {u"深圳"_s, u"广州"_s}},
            {u"46"_s, {u"三亚"_s}},
            {u"51"_s, {u"成都"_s}},
            {u"55"_s, {u"重庆"_s}},
            {u"61"_s, {u"西安"_s}},
        };
        return t;
    }();
    return table;
}

} // namespace

QString confvertEnumberTodoubleString(const QString& number, const QString& letter)
{
    if (number.isEmpty())
        return {};
    const qsizetype at = letter.isEmpty() ? -1 : number.indexOf(letter);
    if (at < 0)
        return number;
    double value = leadingDouble(number.left(at));
    const long long exponent = leadingInteger(number.mid(at + letter.size()));
    // Not by negating: the exponent may be LLONG_MIN.
    const long long steps = exponent < -kMaxExponentSteps || exponent > kMaxExponentSteps
        ? kMaxExponentSteps
        : (exponent < 0 ? -exponent : exponent);
    for (long long i = 0; i < steps; ++i)
        value = exponent > 0 ? value * 10.0 : value / 10.0;
    return QString::asprintf("%.2f", value);
}

QString amountStringFromOldAmountString(const QString& amount)
{
    if (amount.isEmpty())
        return {};
    // A letter in the original text makes it no number, whatever an exponent
    // rewrite would read from its leading digits ("abcE2" is not 0.00).
    if (containsNonExponentLetter(amount))
        return {};
    QString text = amount;
    if (text.contains(u'E'))
        text = confvertEnumberTodoubleString(text, u"E"_s);
    // A lower-case exponent is rewritten too, or "1.5e2" would show as "1.5e".
    if (text.contains(u'e'))
        text = confvertEnumberTodoubleString(text, u"e"_s);
    // "inf" and "nan" from an out-of-range exponent.
    if (containsNonExponentLetter(text))
        return {};
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        text += u"00"_s;
        text.truncate(dot + 3);
    } else {
        text += u".00"_s;
    }
    return text;
}

QString omitCardNumberFromCardNumber(const QString& cardNumber)
{
    if (cardNumber.isEmpty())
        return {};
    if (cardNumber.size() < 4)
        return cardNumber;
    QString digits = cardNumber;
    digits.remove(u' ');
    if (digits.size() < 4)
        return cardNumber;
    return digits.left(4) + u"****"_s + digits.right(4);
}

QString formatDateString(const QString& dateTime)
{
    return dateTime.size() <= 10 ? dateTime : dateTime.left(10);
}

bool regExpMatch(const QString& text, const QString& pattern)
{
    const QByteArray p = pattern.toUtf8();
    regex_t re;
    if (regcomp(&re, p.constData(), REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const QByteArray t = text.toUtf8();
    // The whole text is searched, NUL bytes included: a NUL must not end the
    // text early and let "a@b.cn<NUL>junk" pass an anchored check.
    regmatch_t range[1];
    range[0].rm_so = 0;
    range[0].rm_eo = regoff_t(t.size());
    const int rc = regexec(&re, t.constData(), 0, range, REG_STARTEND);
    regfree(&re);
    return rc == 0;
}

QString emailPattern()
{
    return u"^[a-z0-9A-Z._%-]+@[a-z0-9A-Z._%-]+\\.[a-zA-Z]{2,4}$"_s;
}

bool isValidEmail(const QString& text)
{
    return !text.isEmpty() && regExpMatch(text, emailPattern());
}

bool isValidMobileNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QStringList sortCountyCityWithProvince(const QString& province, const QStringList& cities)
{
    const MainCities& table = mainCities();
    const auto code = table.provinceCodes.constFind(province);
    if (code == table.provinceCodes.constEnd())
        return cities;
    const auto front = table.citiesByCode.constFind(*code);
    if (front == table.citiesByCode.constEnd())
        return cities;
    QStringList rest = cities;
    for (const QString& city : *front)
        rest.removeAll(city);
    return *front + rest;
}
