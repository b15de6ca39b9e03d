/*
 * Checks a text field that shows digits in groups of four, and the base text field that asks a
 * delegate before each edit. The grouping tests feed strokes straight into the field's own
 * operation, while the typing test sends key events that pass through a form-like delegate to the
 * same operation. The field holds two texts that must agree: the bare digits and the grouped form
 * shown. The later tests use a recording delegate on the plain field to see which range and
 * replacement are offered, and what happens on refusal.
 */
#include "widgets/uitextfield.h"
#include "widgets/zqcolorfield.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the account forms do: every key stroke goes to the field's own
// operation and the field's own change is refused.
class AccountFormDelegate : public UITextFieldDelegate
{
public:
    bool textFieldShouldChangeCharactersInRange(UITextField* field, int, int, const QString& replacement) override
    {
        // The cast gives null for an ordinary text field; its edit is then refused without
        // anything taking its place.
        if (auto* colour = qobject_cast<ZQColorField*>(field))
            colour->changTextFieldValue(replacement);
        // The operation above has already set the new text. Returning true would let the field
        // carry out its own edit as well, so a typed digit would go in twice.
        return false;
    }
};

// One offered edit: length characters from location on are replaced. An insertion has length 0,
// and a deletion has an empty replacement.
struct Change
{
    int location;
    int length;
    QString replacement;
};

class RecordingDelegate : public UITextFieldDelegate
{
public:
    // The answer given to the field. A test can switch it midway, and offers are recorded
    // whichever way it stands.
    bool allow = true;
    QList<Change> changes;
    bool textFieldShouldChangeCharactersInRange(UITextField*, int location, int length, const QString& r) override
    {
        changes.append({location, length, r});
        return allow;
    }
};

} // namespace

class TestColorField : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void grouping_data();
    void grouping();
    void keyStrokes_data();
    void keyStrokes();
    void typedThroughTheDelegate();
    void clear();

    void fieldOffersEveryEdit_data();
    void fieldOffersEveryEdit();
    void refusedEditIsNotMade();

private:
    // Parent of the fields under test. They are locals of the test functions and so are destroyed
    // before cleanup() deletes the window.
    std::unique_ptr<QWidget> m_window;
};

void TestColorField::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 100);
}

void TestColorField::cleanup()
{
    m_window.reset();
}

void TestColorField::grouping_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("three") << u"123"_s << u"123"_s;
    QTest::newRow("four, no trailing blank") << u"1234"_s << u"1234"_s;
    // The blank comes with the fifth digit, not after the fourth, so the shown text never ends in
    // a blank. Sixteen digits get three blanks and nineteen get four.
    QTest::newRow("five") << u"12345"_s << u"1234 5"_s;
    QTest::newRow("sixteen") << u"6222021234567890"_s << u"6222 0212 3456 7890"_s;
    QTest::newRow("nineteen") << u"6222021234567890123"_s << u"6222 0212 3456 7890 123"_s;
}

void TestColorField::grouping()
{
    QFETCH(QString, digits);
    QFETCH(QString, shown);
    ZQColorField field(m_window.get());
    // Digits go in one at a time, because a stroke of several characters is ignored.
    for (const QChar c : digits)
        field.changTextFieldValue(QString(c));
    QCOMPARE(field.txString(), digits);
    QCOMPARE(field.text(), shown);
}

void TestColorField::keyStrokes_data()
{
    QTest::addColumn<QStringList>("strokes");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("shown");
    // An empty string stands for the delete key. Removing the 5 from "1234 5" takes the blank with
    // it, and in an empty field it does nothing.
    QTest::newRow("delete after five") << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, {}}
                                       << u"1234"_s << u"1234"_s;
    QTest::newRow("delete in empty") << QStringList{{}, {}} << QString() << QString();
    QTest::newRow("letter ignored") << QStringList{u"1"_s, u"a"_s, u"2"_s} << u"12"_s << u"12"_s;
    QTest::newRow("pasted text ignored") << QStringList{u"1"_s, u"2345"_s} << u"1"_s << u"1"_s;
    // QChar::isDigit() accepts this character too, so the field's test for a digit has to be
    // narrower than that.
    QTest::newRow("full-width digit ignored") << QStringList{u"１"_s} << QString() << QString();
    QTest::newRow("blank ignored") << QStringList{u"1"_s, u" "_s} << u"1"_s << u"1"_s;
    QStringList thirtyThree;
    // Stroke number 33 is 32 % 10 = 2. It must be dropped, leaving the 32 digits that end in 01.
    for (int i = 0; i < 33; ++i)
        thirtyThree << QString::number(i % 10);
    const QString thirtyTwo = u"01234567890123456789012345678901"_s;
    QTest::newRow("33rd digit ignored") << thirtyThree << thirtyTwo
                                        << u"0123 4567 8901 2345 6789 0123 4567 8901"_s;
    // The delete removes the 32nd digit, the final 1, and leaves 31. Had the refused stroke been
    // kept somewhere, the delete would have used it up instead.
    QTest::newRow("delete after the limit") << (thirtyThree + QStringList{QString()}) << thirtyTwo.chopped(1)
                                            << u"0123 4567 8901 2345 6789 0123 4567 890"_s;
}

void TestColorField::keyStrokes()
{
    QFETCH(QStringList, strokes);
    QFETCH(QString, digits);
    QFETCH(QString, shown);
    ZQColorField field(m_window.get());
    for (const QString& s : strokes)
        field.changTextFieldValue(s);
    QCOMPARE(field.txString(), digits);
    QCOMPARE(field.text(), shown);
}

void TestColorField::typedThroughTheDelegate()
{
    AccountFormDelegate delegate;
    ZQColorField field(m_window.get());
    field.setDelegate(&delegate);
    // Each key event reaches the delegate first, which passes the character on and refuses the
    // field's own edit. The text seen here therefore comes from changTextFieldValue.
    QTest::keyClicks(&field, u"12345"_s);
    QCOMPARE(field.text(), u"1234 5"_s);
    QCOMPARE(field.txString(), u"12345"_s);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), u"1234"_s);
    QTest::keyClicks(&field, u"x-"_s);
    QCOMPARE(field.text(), u"1234"_s);
    // A paste of several characters is one stroke, and ignored.
    QApplication::clipboard()->setText(u"5678"_s);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.txString(), u"1234"_s);
    QCOMPARE(field.text(), u"1234"_s);
}

void TestColorField::clear()
{
    ZQColorField field(m_window.get());
    for (const QString& s : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s})
        field.changTextFieldValue(s);
    field.clearTextFieldValue();
    QCOMPARE(field.txString(), QString());
    QCOMPARE(field.text(), QString());
    QVERIFY(ZQColorField::isNumber(u"7"_s));
    // One digit exactly is a number; two digits and the empty string are not. An empty stroke thus
    // has to be recognised as a deletion apart from this test.
    QVERIFY(!ZQColorField::isNumber(u"77"_s));
    QVERIFY(!ZQColorField::isNumber(QString()));
}

void TestColorField::fieldOffersEveryEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("typing at the end") << u"ab"_s << 2 << int(Qt::Key_C) << u"c"_s << 2 << 0 << u"c"_s;
    QTest::newRow("typing in the middle") << u"ab"_s << 1 << int(Qt::Key_X) << u"x"_s << 1 << 0 << u"x"_s;
    // The offered range names the characters to be removed, not the cursor: with the cursor at 3,
    // backspace covers location 2, length 1. The delete key at 0 covers location 0, length 1.
    QTest::newRow("backspace") << u"abc"_s << 3 << int(Qt::Key_Backspace) << QString() << 2 << 1 << QString();
    QTest::newRow("delete") << u"abc"_s << 0 << int(Qt::Key_Delete) << QString() << 0 << 1 << QString();
    // The key code says nothing here, so the offer must be taken from the text the event carries.
    QTest::newRow("Chinese text") << u"付"_s << 1 << int(Qt::Key_unknown) << u"款"_s << 1 << 0 << u"款"_s;
}

void TestColorField::fieldOffersEveryEdit()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, location);
    QFETCH(int, length);
    QFETCH(QString, replacement);
    RecordingDelegate delegate;
    UITextField field(m_window.get());
    field.setText(before);
    field.setCursorPosition(cursor);
    // Set after the text and the cursor, so that the key press is the one change on record.
    field.setDelegate(&delegate);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &press);
    QCOMPARE(delegate.changes.size(), 1);
    QCOMPARE(delegate.changes[0].location, location);
    QCOMPARE(delegate.changes[0].length, length);
    QCOMPARE(delegate.changes[0].replacement, replacement);
    // A key that edits nothing is not offered.
    QTest::keyClick(&field, Qt::Key_Left);
    QCOMPARE(delegate.changes.size(), 1);
}

void TestColorField::refusedEditIsNotMade()
{
    RecordingDelegate delegate;
    delegate.allow = false;
    UITextField field(m_window.get());
    field.setText(u"abc"_s);
    field.setDelegate(&delegate);
    // QLineEdit emits textEdited for user edits and not for setText(), so a count of zero shows
    // the refused edit was never made, rather than made and undone.
    int edits = 0;
    connect(&field, &QLineEdit::textEdited, this, [&edits] { ++edits; });
    QTest::keyClicks(&field, u"de"_s);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), u"abc"_s);
    QCOMPARE(edits, 0);
    // The two letters and the backspace were each offered once, although none was allowed.
    QCOMPARE(delegate.changes.size(), 3);
    delegate.allow = true;
    QTest::keyClicks(&field, u"d"_s);
    QCOMPARE(field.text(), u"abcd"_s);
    QCOMPARE(edits, 1);
}

QTEST_MAIN(TestColorField)
#include "tst_colorfield.moc"
