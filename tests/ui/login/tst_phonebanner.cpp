// The phone's notification banner and the address opener that uses it.

#include "core/common/urlopener.h"
#include "platform/automation/automationwidgets.h"
#include "platform/simulator/phonebanner.h"
#include "platform/system/desktopurlopener.h"
#include "ui/widgets/phonefixture.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// How many pixels of the image are as dark as the banner's box.
int darkPixels(const QImage& image)
{
    // Each comparison adds 0 or 1; lightness runs from 0 for black to 255 for white.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).lightness() < 70;
    return n;
}

QString treeText(QWidget* screen, const QString& name)
{
    for (QWidget* w : AutomationWidgets::visibleWidgets(screen))
        if (w->objectName() == name)
            return AutomationWidgets::textOf(w);
    return u"<none>"_s;
}
} // namespace

// Shows banners on a simulated phone and compares three views of them: the widget itself, the
// automation tree and the automation screenshot. Banners are found again by the name they were
// shown under, and that name with "Text" appended is the object name of the text label.
class TestPhoneBanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plainBannerShowsAndGoesAtATap();
    void aNewBannerReplacesTheOldOne();
    void secretBannerStaysOutOfTreeAndScreenshot();
    void openerLogsAndShowsTheAddress();
};

void TestPhoneBanner::plainBannerShowsAndGoesAtATap()
{
    PhoneFixture phone;
    QVERIFY(phone.isExposed());
    PhoneBanner* banner = PhoneBanner::showBanner(u"testBanner"_s, u"标题"_s, u"正文"_s);
    QVERIFY(banner);
    QCOMPARE(PhoneBanner::current(u"testBanner"_s), banner);
    QCOMPARE(treeText(phone.screen(), u"testBannerText"_s), u"正文"_s);
    QVERIFY(banner->geometry().top() < 20);   // over the status bar, as the system draws it
    // The banner deletes itself some time after the tap, so only a guarded pointer may be looked
    // at while waiting.
    QPointer<PhoneBanner> guard(banner);
    phone.tap(banner);
    QVERIFY(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
    QVERIFY(!PhoneBanner::current(u"testBanner"_s));
}

void TestPhoneBanner::aNewBannerReplacesTheOldOne()
{
    PhoneFixture phone;
    QVERIFY(phone.isExposed());
    // Guarded because the second call may delete the first banner at once; the check below accepts
    // a deleted or a hidden one.
    QPointer<PhoneBanner> first = PhoneBanner::showBanner(u"testBanner"_s, u"一"_s, u"第一条"_s);
    PhoneBanner* second = PhoneBanner::showBanner(u"testBanner"_s, u"二"_s, u"第二条"_s);
    QCOMPARE(PhoneBanner::current(u"testBanner"_s), second);
    QVERIFY(first.isNull() || !first->isVisible());
    QCOMPARE(second->text(), u"第二条"_s);
}

void TestPhoneBanner::secretBannerStaysOutOfTreeAndScreenshot()
{
    PhoneFixture phone;
    QVERIFY(phone.isExposed());
    PhoneBanner* banner =
        PhoneBanner::showBanner(u"testBanner"_s, u"短信"_s, u"动态密码为123456"_s, PhoneBanner::Secrecy::Secret);
    QVERIFY(banner);
    QCOMPARE(banner->text(), u"动态密码为123456"_s);
    const QString shown = treeText(phone.screen(), u"testBannerText"_s);
    QVERIFY2(!shown.contains(u"123456"_s), qPrintable(shown));
    // The mask keeps the length: 11 characters of text give 11 characters in the tree.
    QCOMPARE(shown.size(), banner->text().size());
    // The banner's dark box is drawn for the person but left out of the shot.
    const QImage shot = AutomationWidgets::grab(phone.screen());
    QCOMPARE(darkPixels(shot.copy(QRect(40, 60, 400, 100))), 0);
    QVERIFY(banner->isVisible());
    // The counter-check: a plain banner under the same name must darken the same area. Without it,
    // the zero above could also come from looking at the wrong place.
    const QImage plain = [&] {
        PhoneBanner::showBanner(u"testBanner"_s, u"短信"_s, u"没有秘密"_s);
        return AutomationWidgets::grab(phone.screen());
    }();
    QVERIFY(darkPixels(plain.copy(QRect(40, 60, 400, 100))) > 1000);
}

void TestPhoneBanner::openerLogsAndShowsTheAddress()
{
    PhoneFixture phone;
    QVERIFY(phone.isExposed());
    DesktopUrlOpener::install();
    // Must be registered before the call that logs; the test fails if the message never comes.
    QTest::ignoreMessage(QtInfoMsg, "tumopay: opening https://example.com/app outside the application");
    QVERIFY(UrlOpener::openURL(QUrl(u"https://example.com/app"_s)));
    PhoneBanner* banner = PhoneBanner::current(u"urlBanner"_s);
    QVERIFY(banner);
    QCOMPARE(banner->text(), u"https://example.com/app"_s);
    // The handler is shared by the whole process, so the installed one is taken out again.
    UrlOpener::setHandler({});
}

QTEST_MAIN(TestPhoneBanner)
#include "tst_phonebanner.moc"
