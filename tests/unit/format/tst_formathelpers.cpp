/*
 * Pins the exact results of the text helpers for amounts, exponents, card numbers, dates,
 * addresses, mobile numbers, pattern search and city lists. A test slot fetches one row, passes it
 * to one free function and compares the complete result, with no state carried between rows. The
 * amount and exponent tables share several inputs but differ in their answers: a mantissa too
 * large for a double gives an empty amount, while the exponent helper writes inf.
 */
#include "core/format/formathelpers.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFormatHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amount_data();
    void amount();
    void exponent_data();
    void exponent();
    void cardMask_data();
    void cardMask();
    void dateString_data();
    void dateString();
    void email_data();
    void email();
    void mobile_data();
    void mobile();
    void regExp_data();
    void regExp();
    void cityOrder_data();
    void cityOrder();
};

void TestFormatHelpers::amount_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << u"12"_s << u"12.00"_s;
    QTest::newRow("one decimal") << u"12.3"_s << u"12.30"_s;
    // Digits after the second decimal are dropped, so 12.345 gives 12.34 and 0.999 in the next row
    // gives 0.99 rather than 1.00.
    QTest::newRow("cut, not rounded") << u"12.345"_s << u"12.34"_s;
    QTest::newRow("cut .999") << u"0.999"_s << u"0.99"_s;
    QTest::newRow("leading dot") << u".5"_s << u"0.50"_s;
    QTest::newRow("trailing dot") << u"12."_s << u"12.00"_s;
    QTest::newRow("exponent") << u"1.5E2"_s << u"150.00"_s;
    QTest::newRow("negative exponent") << u"5E-1"_s << u"0.50"_s;
    // Input with an exponent is rounded, unlike plain input: 1.2346 times 10 is 12.346 and shows
    // as 12.35, where cutting would give 12.34.
    QTest::newRow("exponent rounds") << u"1.2346E1"_s << u"12.35"_s;
    QTest::newRow("lower-case exponent") << u"1.5e2"_s << u"150.00"_s;
    // Text that is no amount gives an empty string, which callers have to tell apart from 0.00.
    QTest::newRow("letter") << u"12a"_s << QString();
    QTest::newRow("letter before exponent") << u"abcE2"_s << QString();
    QTest::newRow("letter after exponent") << u"1E2x"_s << QString();
    // 1E999 is beyond the largest double, about 1.8E308, and must come out empty and not as the
    // word inf.
    QTest::newRow("overflowing exponent") << u"1E999"_s << QString();
    QTest::newRow("underflowing exponent") << u"1E-999"_s << u"0.00"_s;
    // The exponent itself does not fit in 64 bits, yet its sign still decides: far below zero
    // gives 0.00, far above zero gives an empty string two rows further down.
    QTest::newRow("exponent below 64 bits") << u"5E-99999999999999999999"_s << u"0.00"_s;
    // The smallest 64-bit integer has no positive counterpart, so code that negates the exponent
    // would overflow on this row.
    QTest::newRow("exponent at the 64-bit minimum") << u"1E-9223372036854775808"_s << u"0.00"_s;
    QTest::newRow("exponent above 64 bits") << u"5E99999999999999999999"_s << QString();
    // A 1 with 309 zeros is 1E309, already too large for a double, so the result is empty although
    // the exponent is 0.
    QTest::newRow("mantissa past the double range") << QString(u'1' + QString(309, u'0') + u"E0"_s) << QString();
    // The value is 1E-401, smaller than any nonzero double, so it reads as zero, which is a valid
    // amount.
    QTest::newRow("mantissa below the double range") << QString(u"0."_s + QString(400, u'0') + u"1E0"_s) << u"0.00"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("negative passes") << u"-3.1"_s << u"-3.10"_s;
    // The comma is carried through as text: 1,234.5 gains a zero and is otherwise untouched. The
    // next row shows that no commas are added either.
    QTest::newRow("comma passes, no grouping") << u"1,234.5"_s << u"1,234.50"_s;
    QTest::newRow("large, no grouping") << u"1234567.891"_s << u"1234567.89"_s;
    // Latin letters are refused, but these characters are not; they count as the whole part and
    // get .00 after them.
    QTest::newRow("non-Latin text passes") << u"十二"_s << u"十二.00"_s;
}

void TestFormatHelpers::amount()
{
    QFETCH(QString, server);
    QFETCH(QString, shown);
    QCOMPARE(amountStringFromOldAmountString(server), shown);
}

// The second column is the letter at which the number is split, and its case matters.
void TestFormatHelpers::exponent_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("positive") << u"1.25E1"_s << u"E"_s << u"12.50"_s;
    QTest::newRow("negative") << u"5E-1"_s << u"E"_s << u"0.50"_s;
    // Without the letter the text comes back as it was, so 100 does not become 100.00.
    QTest::newRow("no letter") << u"100"_s << u"E"_s << u"100"_s;
    QTest::newRow("other letter case") << u"1e2"_s << u"E"_s << u"1e2"_s;
    QTest::newRow("lower letter") << u"1e2"_s << u"e"_s << u"100.00"_s;
    // A missing exponent counts as 0, so 2.5E is 2.5 times 1; the next row treats unreadable text
    // after the letter the same way.
    QTest::newRow("missing exponent") << u"2.5E"_s << u"E"_s << u"2.50"_s;
    QTest::newRow("unreadable exponent") << u"2.5Ex"_s << u"E"_s << u"2.50"_s;
    QTest::newRow("explicit plus") << u"2E+2"_s << u"E"_s << u"200.00"_s;
    // An unreadable mantissa counts as 0 here, whereas amountStringFromOldAmountString() answers
    // an empty string for abcE2.
    QTest::newRow("unreadable mantissa") << u"xE2"_s << u"E"_s << u"0.00"_s;
    QTest::newRow("negative mantissa") << u"-1.5E1"_s << u"E"_s << u"-15.00"_s;
    QTest::newRow("rounds to two") << u"1.005E3"_s << u"E"_s << u"1005.00"_s;
    QTest::newRow("exponent below 64 bits") << u"5E-99999999999999999999"_s << u"E"_s << u"0.00"_s;
    QTest::newRow("exponent at the 64-bit minimum") << u"1E-9223372036854775808"_s << u"E"_s << u"0.00"_s;
    // The largest 64-bit exponent must end as infinity and not wrap round to a small or negative
    // power.
    QTest::newRow("exponent at the 64-bit maximum") << u"1E9223372036854775807"_s << u"E"_s << u"inf"_s;
    QTest::newRow("mantissa past the double range") << QString(u'1' + QString(309, u'0') + u"E0"_s) << u"E"_s << u"inf"_s;
    QTest::newRow("negative mantissa past the range") << QString(u"-1"_s + QString(309, u'0') + u"E0"_s) << u"E"_s
                                                      << u"-inf"_s;
    // The split is at the capital E, so the mantissa is 1e999, which is already infinite; the
    // exponent -5 cannot bring it back into range.
    QTest::newRow("mantissa with its own huge exponent") << u"1e999E-5"_s << u"E"_s << u"inf"_s;
    // The mantissa 1e-999 reads as 0, and 0 times any power of ten stays 0.
    QTest::newRow("mantissa with its own tiny exponent") << u"1e-999E5"_s << u"E"_s << u"0.00"_s;
    QTest::newRow("empty") << QString() << u"E"_s << QString();
}

void TestFormatHelpers::exponent()
{
    QFETCH(QString, number);
    QFETCH(QString, letter);
    QFETCH(QString, rewritten);
    QCOMPARE(confvertEnumberTodoubleString(number, letter), rewritten);
}

void TestFormatHelpers::cardMask_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("masked");
    // Blanks go first, then the first four and last four digits are kept around four stars.
    QTest::newRow("sixteen with blanks") << u"1111 2222 3333 4444"_s << u"1111****4444"_s;
    // The number of stars is fixed: eleven digits are hidden here, yet four stars stand for them.
    QTest::newRow("nineteen") << u"6222021234567890123"_s << u"6222****0123"_s;
    // Both ends are taken from the full number, so with six digits they overlap: 1234 and 3456
    // share the 3 and the 4.
    QTest::newRow("six overlap") << u"123456"_s << u"1234****3456"_s;
    QTest::newRow("exactly four") << u"1234"_s << u"1234****1234"_s;
    QTest::newRow("three unchanged") << u"123"_s << u"123"_s;
    // Length is judged without the blanks. Three digits are too few to mask, and the original
    // comes back with its blanks still in it.
    QTest::newRow("few once blanks are gone") << u"1 2 3"_s << u"1 2 3"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFormatHelpers::cardMask()
{
    QFETCH(QString, number);
    QFETCH(QString, masked);
    QCOMPARE(omitCardNumberFromCardNumber(number), masked);
}

void TestFormatHelpers::dateString_data()
{
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("day");
    QTest::newRow("date and time") << u"2013-05-01 12:30:00"_s << u"2013-05-01"_s;
    QTest::newRow("ten") << u"2013-05-01"_s << u"2013-05-01"_s;
    // The text is not read as a date. Anything shorter than ten characters comes back whole, and
    // longer text keeps its first ten.
    QTest::newRow("short") << u"2013-5-1"_s << u"2013-5-1"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFormatHelpers::dateString()
{
    QFETCH(QString, dateTime);
    QFETCH(QString, day);
    QCOMPARE(formatDateString(dateTime), day);
}

void TestFormatHelpers::email_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two letters") << u"li.ming@bank.cn"_s << true;
    QTest::newRow("four letters") << u"a_b%c-d@mail.info"_s << true;
    QTest::newRow("subdomains") << u"x@mail.bank.com"_s << true;
    // The last part must have two to four letters: cn and info pass, while c and abcde in the next
    // row do not.
    QTest::newRow("one letter") << u"a@b.c"_s << false;
    QTest::newRow("five letters") << u"a@b.abcde"_s << false;
    QTest::newRow("no dot after at") << u"a@bcom"_s << false;
    QTest::newRow("no at") << u"ab.com"_s << false;
    QTest::newRow("blank") << u"a b@c.com"_s << false;
    QTest::newRow("digits at end") << u"a@b.c0m"_s << false;
    QTest::newRow("non-ASCII") << u"王@b.com"_s << false;
    QTest::newRow("embedded NUL") << QString(u"a@b.cn"_s + QChar(0) + u"<x>"_s) << false;
    // The whole text has to match, so a valid first line followed by another is refused.
    QTest::newRow("second line") << u"a@b.cn\nzzz"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFormatHelpers::email()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidEmail(address), valid);
}

void TestFormatHelpers::mobile_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("eleven digits") << u"13800138000"_s << true;
    // Length is not checked; one or more digits are enough.
    QTest::newRow("single digit") << u"7"_s << true;
    QTest::newRow("hyphen") << u"138-0013"_s << false;
    QTest::newRow("blank") << u"138 0013"_s << false;
    QTest::newRow("plus") << u"+8613800138000"_s << false;
    // These count as digits in Unicode, so a test with QChar::isDigit() would let them through;
    // ASCII 0 to 9 is what passes.
    QTest::newRow("full-width digits") << u"１３８"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFormatHelpers::mobile()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(isValidMobileNumber(number), valid);
}

void TestFormatHelpers::regExp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    // A match anywhere in the text counts, so a pattern meant for the whole text needs ^ and $, as
    // the next row shows.
    QTest::newRow("search, not whole") << u"xx123yy"_s << u"[0-9]+"_s << true;
    QTest::newRow("anchored") << u"xx123yy"_s << u"^[0-9]+$"_s << false;
    // Alternation, and the interval in the next row, work without backslashes, as in extended
    // syntax.
    QTest::newRow("extended alternation") << u"cat"_s << u"^(dog|cat)$"_s << true;
    QTest::newRow("extended interval") << u"aaa"_s << u"^a{2,3}$"_s << true;
    QTest::newRow("Chinese text") << u"付款成功"_s << u"成功"_s << true;
    // A pattern that does not compile gives false, so callers cannot tell it from a pattern that
    // found nothing.
    QTest::newRow("bad pattern") << u"abc"_s << u"(abc"_s << false;
    QTest::newRow("bad bracket") << u"abc"_s << u"[abc"_s << false;
    QTest::newRow("empty text, empty pattern") << QString() << QString() << true;
}

void TestFormatHelpers::regExp()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(regExpMatch(text, pattern), matches);
}

void TestFormatHelpers::cityOrder_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QStringList>("ordered");
    // Main cities lead the result even if the list lacks them: 南京 is added, 苏州 moves forward and
    // 徐州 follows.
    QTest::newRow("two main cities, one present")
        << u"江苏"_s << QStringList{u"徐州"_s, u"苏州"_s} << QStringList{u"南京"_s, u"苏州"_s, u"徐州"_s};
    // The order of the main cities comes from the helper, so 深圳 precedes 广州 although the input has
    // them the other way round. The others keep their order.
    QTest::newRow("main city moved to front")
        << u"广东"_s << QStringList{u"佛山"_s, u"广州"_s, u"东莞"_s, u"深圳"_s}
        << QStringList{u"深圳"_s, u"广州"_s, u"佛山"_s, u"东莞"_s};
    QTest::newRow("duplicates taken out")
        << u"四川"_s << QStringList{u"成都"_s, u"绵阳"_s, u"成都"_s} << QStringList{u"成都"_s, u"绵阳"_s};
    QTest::newRow("chongqing code 55") << u"重庆"_s << QStringList{u"万州"_s} << QStringList{u"重庆"_s, u"万州"_s};
    QTest::newRow("liaoning front is dalian")
        << u"辽宁"_s << QStringList{u"沈阳"_s, u"大连"_s} << QStringList{u"大连"_s, u"沈阳"_s};
    QTest::newRow("empty list gets the main cities") << u"浙江"_s << QStringList{} << QStringList{u"杭州"_s, u"宁波"_s};
    // With no main cities to place, the list keeps its order, even though 石家庄 is the provincial
    // capital.
    QTest::newRow("code without main cities")
        << u"河北"_s << QStringList{u"保定"_s, u"石家庄"_s} << QStringList{u"保定"_s, u"石家庄"_s};
    QTest::newRow("unknown province") << u"台湾"_s << QStringList{u"台北"_s} << QStringList{u"台北"_s};
    // A province name that is not found leaves the list as it was, so the spelling must match the
    // helper's table exactly.
    QTest::newRow("full name is not in the table")
        << u"内蒙古"_s << QStringList{u"呼和浩特"_s} << QStringList{u"呼和浩特"_s};
}

void TestFormatHelpers::cityOrder()
{
    QFETCH(QString, province);
    QFETCH(QStringList, cities);
    QFETCH(QStringList, ordered);
    QCOMPARE(sortCountyCityWithProvince(province, cities), ordered);
}

QTEST_GUILESS_MAIN(TestFormatHelpers)
#include "tst_formathelpers.moc"
