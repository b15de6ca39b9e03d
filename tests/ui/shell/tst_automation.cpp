// The automation socket against a small phone screen of known widgets.

#include "platform/automation/automationserver.h"
#include "platform/automation/automationwidgets.h"

#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Counts the mouse presses that reach a widget through its event filters.
class PressCounter : public QObject
{
public:
    using QObject::QObject;
    int presses = 0;

protected:
    // The watched widget's events pass through here before the widget itself sees them. Only
    // events that Qt delivers to the widget are counted, so a tap that called the button's click()
    // directly would leave presses at 0.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        // False lets the event go on to the button. True would swallow the press, and clicked
        // would then never be emitted.
        return false;
    }
};
} // namespace

// The fixture is built anew for each test function and each data row, while this object itself
// lives for the whole run. Members that are not rebuilt or reset in init() therefore carry over
// from one test to the next.
class TestAutomation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void treeListsVisibleWidgetsInScreenPoints();
    // QTest finds a _data slot by its name and calls it once, before init() runs for the first
    // row. It may only fill the table: the widgets and the socket do not exist yet.
    void tapReachesTheWidget_data();
    void tapReachesTheWidget();
    void tapLandsOnWhatCoversTheWidget();
    void tapOutsideTheDesktopWindowIsRefused();
    void typeRunsTheFieldsValidator_data();
    void typeRunsTheFieldsValidator();
    void secretFieldsShowOnlyTheirMask_data();
    void secretFieldsShowOnlyTheirMask();
    void waitForAWidgetThatAppearsLater();
    void waitForAWidgetToGo();
    void waitTimesOut();
    void screenshotIsAtTwiceTheScreenSize();
    void errors_data();
    void errors();
    void registeredCommandAnswersAndOneConnectionRunsInOrder();

private:
    // Both forms return an empty object if no full line comes back in time. Tests that expect a
    // refusal read "ok" with toBool(true), so that a missing answer fails them instead of passing
    // as false.
    QJsonObject send(const QJsonObject& request, int timeoutMs = 5000);
    QJsonObject sendRaw(const QByteArray& line, int timeoutMs = 5000);

    // Owns the whole widget tree. The raw pointers below are descendants of this window, so they
    // dangle between cleanup() and the next init().
    std::unique_ptr<QWidget> m_window;
    QWidget* m_screen = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_hidden = nullptr;
    QLineEdit* m_amount = nullptr;
    std::unique_ptr<AutomationServer> m_server;
    std::unique_ptr<QLocalSocket> m_socket;
    // One directory for the whole run. Each init() listens on the same socket path inside it,
    // which is why cleanup() has to drop the old server first.
    QTemporaryDir m_dir;
    // Counts clicked signals, not presses: a press without its release inside the button leaves it
    // unchanged.
    int m_payTaps = 0;
};

void TestAutomation::init()
{
    // A desktop window with a margin, so that screen points and window
    // points differ.
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 600);
    m_screen = new QWidget(m_window.get());
    m_screen->setObjectName(QStringLiteral("screen"));
    // The screen covers x 30 to 349 and y 10 to 577 of the window. A point given in the wrong
    // coordinates is off by 30 across and 10 down.
    m_screen->setGeometry(30, 10, 320, 568);

    auto* content = new QWidget(m_screen);
    content->setObjectName(QStringLiteral("content"));
    // Starts 20 points below the top of the screen, so a child's y in here is 20 less than its y
    // on the screen.
    content->setGeometry(0, 20, 320, 548);
    m_pay = new QPushButton(QStringLiteral("付款"), content);
    m_pay->setObjectName(QStringLiteral("payButton"));
    // On the screen this is y 20 + 275 = 295, and in the desktop window 10 + 295 = 305. The tree,
    // tap and refusal tests rely on these numbers.
    m_pay->setGeometry(0, 275, 105, 90);
    // The test object outlives the button, so the count of the previous test has to be cleared by
    // hand.
    m_payTaps = 0;
    connect(m_pay, &QPushButton::clicked, this, [this] { ++m_payTaps; });
    m_hidden = new QPushButton(QStringLiteral("退出"), content);
    m_hidden->setObjectName(QStringLiteral("m_pLogoutButton"));
    m_hidden->setGeometry(275, 0, 32, 32);
    // An explicit hide() keeps the button hidden when the window is shown below. Otherwise it
    // would appear along with its parent, and the tests for hidden widgets would find it.
    m_hidden->hide();
    m_amount = new QLineEdit(content);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setGeometry(10, 100, 200, 30);
    // setValidator() does not take ownership; the field as parent is what deletes the validator.
    m_amount->setValidator(new QIntValidator(0, 99999, m_amount));
    auto* label = new QLabel(QStringLiteral("金额"), content);
    label->setObjectName(QStringLiteral("amountLabel"));
    label->setGeometry(10, 70, 100, 20);
    m_window->show();
    // A failure here or below keeps the test function from running, so the tests can count on a
    // window that is really on show and a live connection.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    AutomationWidgets::setPhoneScreen(m_screen);

    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<AutomationServer>();
    const QString path = m_dir.filePath(QStringLiteral("automation.sock"));
    // listen() returns an error text, empty on success. Comparing with an empty string prints that
    // text when the test fails.
    QCOMPARE(m_server->listen(path), QString());
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(path);
    QVERIFY(m_socket->waitForConnected(2000));
}

void TestAutomation::cleanup()
{
    // The order matters: the connection and the server go while the widgets still exist, then the
    // phone screen is unregistered, and only then is the window deleted. Deleting the window first
    // would leave the registered screen pointer dangling.
    m_socket.reset();
    m_server.reset();
    AutomationWidgets::setPhoneScreen(nullptr);
    m_window.reset();
}

// Writes one request and collects bytes until the first newline, then parses what stands before
// it. Anything after that newline is dropped, so this suits one request at a time. Text that is
// not a JSON object also comes back as an empty object.
QJsonObject TestAutomation::sendRaw(const QByteArray& line, int timeoutMs)
{
    // The newline ends the request, so the line itself must not contain one.
    m_socket->write(line + '\n');
    m_socket->flush();
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            // An answer may arrive in pieces, so they are added up. qWaitFor() runs the event loop
            // between checks, which lets a server living in this same thread do its work; a
            // blocking read would stall it.
            answer += m_socket->readAll();
            return answer.contains('\n');
        },
        timeoutMs);
    if (!answer.contains('\n'))
        return {};
    return QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
}

QJsonObject TestAutomation::send(const QJsonObject& request, int timeoutMs)
{
    // The compact form has no line breaks, and JSON escapes those inside strings, so the request
    // stays on one line. The indented form would be cut into several.
    return sendRaw(QJsonDocument(request).toJson(QJsonDocument::Compact), timeoutMs);
}

// Returns the first widget with this name, or an empty object if there is none. Tests use
// isEmpty() on the result to show that a widget is not listed.
static QJsonObject findIn(const QJsonArray& widgets, const QString& name)
{
    for (const QJsonValue& v : widgets) {
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    }
    return {};
}

void TestAutomation::treeListsVisibleWidgetsInScreenPoints()
{
    const QJsonObject answer = send({{QStringLiteral("cmd"), QStringLiteral("tree")}});
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
    const QJsonArray widgets = answer.value(QStringLiteral("widgets")).toArray();

    const QJsonObject pay = findIn(widgets, QStringLiteral("payButton"));
    QCOMPARE(pay.value(QStringLiteral("class")).toString(), QStringLiteral("QPushButton"));
    QCOMPARE(pay.value(QStringLiteral("text")).toString(), QStringLiteral("付款"));
    // Relative to the phone screen, not to the parent or the desktop window.
    QCOMPARE(pay.value(QStringLiteral("x")).toInt(), 0);
    // 20 for the content's offset plus 275 for the button's own. Relative to its parent it would
    // be 275, and relative to the desktop window 305.
    QCOMPARE(pay.value(QStringLiteral("y")).toInt(), 295);
    QCOMPARE(pay.value(QStringLiteral("w")).toInt(), 105);
    QCOMPARE(pay.value(QStringLiteral("h")).toInt(), 90);
    QCOMPARE(pay.value(QStringLiteral("enabled")).toBool(), true);

    QCOMPARE(findIn(widgets, QStringLiteral("amountLabel")).value(QStringLiteral("text")).toString(), QStringLiteral("金额"));
    // Passes both for an absent "text" and for an empty one, since toString() gives an empty
    // string for either.
    QCOMPARE(findIn(widgets, QStringLiteral("content")).value(QStringLiteral("text")).toString(), QString());
    QVERIFY(findIn(widgets, QStringLiteral("m_pLogoutButton")).isEmpty());
    // The tree lists what is inside the phone screen, not the screen widget itself, although that
    // is visible too.
    QVERIFY(findIn(widgets, QStringLiteral("screen")).isEmpty());
}

void TestAutomation::tapReachesTheWidget_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::newRow("by text") << QJsonObject{{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("text"), QStringLiteral("付款")}};
    QTest::newRow("by name") << QJsonObject{{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("payButton")}};
    // The button spans x 0 to 104 and y 295 to 384 on the screen, so this point is close to its
    // middle.
    QTest::newRow("by point") << QJsonObject{{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("x"), 50}, {QStringLiteral("y"), 340}};
}

void TestAutomation::tapReachesTheWidget()
{
    QFETCH(QJsonObject, request);
    PressCounter filter;
    m_pay->installEventFilter(&filter);
    const QJsonObject answer = send(request);
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), QJsonDocument(answer).toJson().constData());
    // One press and one click show that the tap went through event delivery and was not sent
    // twice. Nothing waits here, so both must have happened by the time the answer arrives.
    QCOMPARE(filter.presses, 1);
    QCOMPARE(m_payTaps, 1);
}

void TestAutomation::tapLandsOnWhatCoversTheWidget()
{
    // A transparent cover over the screen takes the tap, as a finger's would.
    auto* cover = new QPushButton(m_screen);
    // Made after the content and with the same parent, the cover is stacked above it. It has the
    // content's geometry and so hides the button completely from a tap.
    cover->setObjectName(QStringLiteral("cover"));
    cover->setFlat(true);
    cover->setGeometry(0, 20, 320, 548);
    int coverTaps = 0;
    connect(cover, &QPushButton::clicked, this, [&coverTaps] { ++coverTaps; });
    // A child added to a window already on show stays hidden until it is shown itself.
    cover->show();

    const QJsonObject answer =
        send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("text"), QStringLiteral("付款")}});
    // The answer is ok even though another widget took the tap: it tells that the touch was made,
    // not that the widget asked for received it.
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
    QCOMPARE(m_payTaps, 0);
    QCOMPARE(coverTaps, 1);
}

void TestAutomation::tapOutsideTheDesktopWindowIsRefused()
{
    // A window smaller than the phone screen it holds (a platform that
    // ignores size hints) cannot be touched below its edge.
    m_window->resize(300, 200);
    // The button lies at y 305 to 394 of the window, which now ends at 200. The phone screen keeps
    // its size, so the button still counts as visible and only the window's edge stands in the
    // way.
    const QJsonObject answer =
        send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("payButton")}});
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(answer.value(QStringLiteral("error")).toString().contains(QStringLiteral("outside the phone's desktop window")));
    QCOMPARE(m_payTaps, 0);
}

void TestAutomation::typeRunsTheFieldsValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits") << QStringLiteral("120") << QString() << QStringLiteral("120");
    // The characters must arrive one by one: 1 is kept, a refused, 2 kept, b refused, which leaves
    // 12. Setting the text in one go with setText() would bypass the validator and leave 1a2b.
    QTest::newRow("letters refused") << QStringLiteral("1a2b") << QString() << QStringLiteral("12");
    // The \b acts as a Backspace key press: 123 becomes 12.
    QTest::newRow("backspace in text") << QStringLiteral("123\b") << QString() << QStringLiteral("12");
    // The key comes after the text: 45 is typed, then its last digit removed. With the key first
    // the field would end as 45.
    QTest::newRow("key sequence") << QStringLiteral("45") << QStringLiteral("Backspace") << QStringLiteral("4");
}

void TestAutomation::typeRunsTheFieldsValidator()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QJsonObject request{{QStringLiteral("cmd"), QStringLiteral("type")},
                        {QStringLiteral("name"), QStringLiteral("amountField")},
                        {QStringLiteral("text"), text}};
    // Rows without a key leave the member out altogether, so they also cover a request that has
    // only text.
    if (!key.isEmpty())
        request.insert(QStringLiteral("key"), key);
    const QJsonObject answer = send(request);
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), QJsonDocument(answer).toJson().constData());
    QCOMPARE(m_amount->text(), expected);
}

void TestAutomation::secretFieldsShowOnlyTheirMask_data()
{
    QTest::addColumn<int>("echoMode");
    // Length of the text the tree may show for the six characters typed: one mask character for
    // each, or nothing where the field echoes nothing.
    QTest::addColumn<int>("shownLength");
    QTest::newRow("password") << int(QLineEdit::Password) << 6;
    // This mode shows plain text on the screen while the field is being edited, so the tree cannot
    // simply repeat what is displayed.
    QTest::newRow("password shown while editing") << int(QLineEdit::PasswordEchoOnEdit) << 6;
    QTest::newRow("no echo") << int(QLineEdit::NoEcho) << 0;
}

void TestAutomation::secretFieldsShowOnlyTheirMask()
{
    QFETCH(int, echoMode);
    QFETCH(int, shownLength);
    auto* secret = new QLineEdit(m_amount->parentWidget());
    secret->setObjectName(QStringLiteral("passwordField"));
    secret->setEchoMode(QLineEdit::EchoMode(echoMode));
    secret->setGeometry(10, 150, 200, 30);
    secret->show();
    const QString typed = QStringLiteral("pw1234");
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("type")},
                  {QStringLiteral("name"), QStringLiteral("passwordField")},
                  {QStringLiteral("text"), typed}})
                .value(QStringLiteral("ok"))
                .toBool());
    // The field really holds the secret, so the mask seen below is not just the sign of an empty
    // or refused input.
    QCOMPARE(secret->text(), typed);

    const QJsonArray widgets = send({{QStringLiteral("cmd"), QStringLiteral("tree")}}).value(QStringLiteral("widgets")).toArray();
    const QString shown = findIn(widgets, QStringLiteral("passwordField")).value(QStringLiteral("text")).toString();
    // The length alone would also fit the plain text, so the loop below checks that no typed
    // character appears in it.
    QCOMPARE(shown.size(), shownLength);
    for (const QChar c : typed)
        QVERIFY2(!shown.contains(c), qPrintable(shown));
    // Nor can one probe for the secret by waiting for it.
    const QJsonObject wait = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                   {QStringLiteral("text"), typed},
                                   {QStringLiteral("ms"), 0}});
    QVERIFY(!wait.value(QStringLiteral("ok")).toBool());
}

void TestAutomation::waitForAWidgetThatAppearsLater()
{
    // The timer fires while send() runs the event loop, so the button appears when the request is
    // already under way.
    QTimer::singleShot(100, m_hidden, &QWidget::show);
    // The limits are nested: 100 ms for the button, 3000 ms for the server's wait, 5000 ms for
    // send(). If the button never came, the server's own error would arrive before send() gave up,
    // and the failure message could show it.
    const QJsonObject answer = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                     {QStringLiteral("text"), QStringLiteral("退出")},
                                     {QStringLiteral("ms"), 3000}});
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), QJsonDocument(answer).toJson().constData());
    // The search was by text, so the name in the answer shows which widget was matched.
    QCOMPARE(answer.value(QStringLiteral("widget")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("m_pLogoutButton"));
}

void TestAutomation::waitForAWidgetToGo()
{
    // "gone" turns the condition round: the button is visible at first, and the answer should come
    // only once it is not.
    QTimer::singleShot(100, m_pay, &QWidget::hide);
    const QJsonObject answer = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                     {QStringLiteral("name"), QStringLiteral("payButton")},
                                     {QStringLiteral("gone"), true},
                                     {QStringLiteral("ms"), 3000}});
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), QJsonDocument(answer).toJson().constData());
    QVERIFY(!m_pay->isVisible());
}

void TestAutomation::waitTimesOut()
{
    // The hidden button carries this very text, so the wait must look at visible widgets only. 50
    // ms keeps the test short.
    const QJsonObject answer = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                     {QStringLiteral("text"), QStringLiteral("退出")},
                                     {QStringLiteral("ms"), 50}});
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(answer.value(QStringLiteral("error")).toString().contains(QStringLiteral("timed out")));
    // The connection goes on answering after a failed wait.
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("tree")}}).value(QStringLiteral("ok")).toBool());
}

void TestAutomation::screenshotIsAtTwiceTheScreenSize()
{
    // Nothing here creates the folder "shots", so the command has to make it before it saves.
    const QString path = m_dir.filePath(QStringLiteral("shots/home.png"));
    const QJsonObject answer =
        send({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), path}});
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), QJsonDocument(answer).toJson().constData());
    const QImage image(path);
    // The screen of 320 x 568 points, doubled. An image that could not be loaded has the size 0 x
    // 0 and fails here too.
    QCOMPARE(image.size(), QSize(640, 1136));

    const QString whole = m_dir.filePath(QStringLiteral("shots/window.png"));
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), whole}, {QStringLiteral("window"), true}})
                .value(QStringLiteral("ok"))
                .toBool());
    // With "window" the picture takes in the margin around the phone: 400 x 600, doubled.
    QCOMPARE(QImage(whole).size(), QSize(800, 1200));
}

void TestAutomation::errors_data()
{
    // Raw bytes rather than JSON objects, as some rows are deliberately not valid requests. The
    // second column is only a part of the expected message.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{tree") << QStringLiteral("not a JSON object");
    // Valid JSON, but an array; it is refused with the same message as broken text.
    QTest::newRow("array") << QByteArray("[1]") << QStringLiteral("not a JSON object");
    QTest::newRow("no cmd") << QByteArray(R"({"text":"付款"})") << QStringLiteral("missing \"cmd\"");
    QTest::newRow("unknown cmd") << QByteArray(R"({"cmd":"fly"})") << QStringLiteral("unknown command 'fly'");
    QTest::newRow("tap nothing") << QByteArray(R"({"cmd":"tap"})") << QStringLiteral("give \"name\" or \"text\"");
    QTest::newRow("tap unknown text") << QByteArray(R"({"cmd":"tap","text":"收款"})")
                                      << QStringLiteral("no visible widget with text '收款'");
    QTest::newRow("tap hidden") << QByteArray(R"({"cmd":"tap","name":"m_pLogoutButton"})")
                                << QStringLiteral("no visible widget named 'm_pLogoutButton'");
    // y 10 is within the screen and x 400 is past its width of 320, so x alone causes the refusal.
    QTest::newRow("tap off screen") << QByteArray(R"({"cmd":"tap","x":400,"y":10})") << QStringLiteral("outside the phone screen");
    // A single coordinate is an error of its own and does not fall back to the search by name or
    // text.
    QTest::newRow("tap with x only") << QByteArray(R"({"cmd":"tap","x":10})") << QStringLiteral("must both be numbers");
    QTest::newRow("type without name") << QByteArray(R"({"cmd":"type","text":"1"})") << QStringLiteral("\"name\"");
    QTest::newRow("type bad key") << QByteArray(R"({"cmd":"type","name":"amountField","key":"Nokey"})")
                                  << QStringLiteral("unknown key 'Nokey'");
    QTest::newRow("screenshot without path") << QByteArray(R"({"cmd":"screenshot"})") << QStringLiteral("\"path\"");
    QTest::newRow("wait for nothing") << QByteArray(R"({"cmd":"wait","ms":10})") << QStringLiteral("give \"text\" or \"name\"");
    QTest::newRow("wait bad ms") << QByteArray(R"({"cmd":"wait","text":"x","ms":"soon"})") << QStringLiteral("\"ms\"");
}

void TestAutomation::errors()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    const QJsonObject answer = sendRaw(line);
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY2(answer.value(QStringLiteral("error")).toString().contains(error),
             qPrintable(answer.value(QStringLiteral("error")).toString()));
    // A refused request must not have touched the button on the way.
    QCOMPARE(m_payTaps, 0);
}

void TestAutomation::registeredCommandAnswersAndOneConnectionRunsInOrder()
{
    // Shared, as the commands outlive this test in the process-wide table.
    auto seen = std::make_shared<QStringList>();
    // The handler returns before it has answered. The timer's lambda keeps its own copy of reply,
    // and the command counts as running until that copy is called.
    AutomationServer::registerAsyncCommand(QStringLiteral("slow"), [seen](const QJsonObject&, const AutomationServer::Reply& reply) {
        *seen << QStringLiteral("slow started");
        QTimer::singleShot(100, [seen, reply] {
            *seen << QStringLiteral("slow answered");
            reply(AutomationServer::ok({{QStringLiteral("which"), QStringLiteral("slow")}}));
        });
    });
    AutomationServer::registerCommand(QStringLiteral("quick"), [seen](const QJsonObject&) {
        *seen << QStringLiteral("quick");
        return AutomationServer::ok({{QStringLiteral("which"), QStringLiteral("quick")}});
    });
    QVERIFY(AutomationServer::commandNames().contains(QStringLiteral("slow")));

    // Both lines in one write: the second waits for the first's answer.
    m_socket->write("{\"cmd\":\"slow\"}\n{\"cmd\":\"quick\"}\n");
    m_socket->flush();
    QByteArray answers;
    QVERIFY(QTest::qWaitFor(
        [&] {
            answers += m_socket->readAll();
            return answers.count('\n') == 2;
        },
        5000));
    // trimmed() takes off the last newline; without it split() would add an empty third entry.
    const QList<QByteArray> lines = answers.trimmed().split('\n');
    QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object().value(QStringLiteral("which")).toString(), QStringLiteral("slow"));
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("which")).toString(), QStringLiteral("quick"));
    // The order of the answers alone would not prove this: a server could run quick early and
    // merely hold back its answer. The list shows that quick did not even start until slow had
    // answered.
    QCOMPARE(*seen, (QStringList{QStringLiteral("slow started"), QStringLiteral("slow answered"), QStringLiteral("quick")}));
}

QTEST_MAIN(TestAutomation)
#include "tst_automation.moc"
