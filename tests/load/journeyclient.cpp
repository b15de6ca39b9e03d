/*
 * Drives one simulated payer and one simulated payee against a sandbox bank and counts how their
 * payments end. The constructor sets up two phones from the same settings, and run() repeats
 * journey() until it is told to stop. A journey registers the payee's account first, if that has
 * not succeeded yet, then passes values from answer to answer: the chosen payee gives an order,
 * whose id the payee answers and the payer confirms. An answer that does not fit goes through
 * unexpected(), which files it in the tally and makes the journey start over.
 */
#include "journeyclient.h"

#include "latencyrecorder.h"

#include <QThread>

namespace {

QString code(const Node& n) { return n.stringByKey(QStringLiteral("Data/errCode")); }
// Keys are slash-separated paths from the root of the answer; the error code sits beside
// responseBody, not in it.
QString field(const Node& n, const QString& f) { return n.stringByKey(QStringLiteral("Data/responseBody/") + f); }

} // namespace

// The seed is worked out from m_setup because the parameter has already been moved from, so
// m_setup must stay declared before m_seed. Client 0 starts from 1, and the multiplier spreads
// neighbouring indexes far apart, so each walks its own repeatable series of amounts.
JourneyClient::JourneyClient(Setup setup) : m_setup(std::move(setup)), m_seed(quint32(m_setup.index) * 2654435761u + 1)
{
    const int i = m_setup.index;
    m_payer = std::make_unique<SandboxPhone>(m_setup.baseUrl, m_setup.signKey, m_setup.modulus, payerDevice(i), m_setup.caPath);
    m_payee = std::make_unique<SandboxPhone>(m_setup.baseUrl, m_setup.signKey, m_setup.modulus, payeeDevice(i), m_setup.caPath);
    for (SandboxPhone* p : {m_payer.get(), m_payee.get()}) {
        if (!m_setup.sourceAddress.isEmpty())
            p->setSourceAddress(m_setup.sourceAddress);
        p->setKeepAlive(m_setup.keepAlive);
        if (m_setup.latency) {
            // The observer keeps the bare pointer, so the recorder must outlive both phones.
            // Status 0 means that no answer came.
            LatencyRecorder* rec = m_setup.latency;
            p->setObserver([rec](qint64 micros, int status) { rec->add(micros, status != 0); });
        }
    }
    if (m_setup.oneConnection)
        m_payee->shareConnectionWith(*m_payer);
}

JourneyClient::~JourneyClient() = default;

QString JourneyClient::userId(int i) { return QStringLiteral("load%1").arg(i); }
QString JourneyClient::payerDevice(int i) { return QStringLiteral("load-payer-device-%1").arg(i); }
QString JourneyClient::payeeDevice(int i) { return QStringLiteral("load-payee-device-%1").arg(i); }
QString JourneyClient::payerAccount(int i) { return QStringLiteral("62220277%1").arg(i, 8, 10, QLatin1Char('0')); }
QString JourneyClient::payeeName(int i) { return QStringLiteral("负载%1").arg(i); }

// With 150 clients, payee 0 receives into 6222027700000001, the account of payer 1, and payee 1
// into 6217006600000001 at the other bank. A single client has no neighbour, so its payee is at
// the other bank as well.
QString JourneyClient::payeeAccount(int i, int clients)
{
    return i % 2 == 0 && clients > 1 ? payerAccount((i + 1) % clients)
                                     : QStringLiteral("62170066%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Status 0 or code 400 counts as an interruption; anything else is counted under its step, such as
// "login 123", or "login HTTP 500" when the answer holds no code.
JourneyClient::Step JourneyClient::unexpected(const QString& step, const SandboxPhone& phone, const Node& answer)
{
    const QString c = code(answer);
    if (phone.lastStatus() == 0 || c == QLatin1String("400")) {
        ++m_tally.interrupted;
        QThread::msleep(100);   // the server may be restarting
    } else {
        ++m_tally.unexpected[step + u' ' + (c.isEmpty() ? QStringLiteral("HTTP %1").arg(phone.lastStatus()) : c)];
    }
    return Step::Again;
}

bool JourneyClient::registerPayee()
{
    const Node mine = m_payee->callSigned(QStringLiteral("qryReceiveAccount"));
    if (code(mine) != QLatin1String("000")) {
        unexpected(QStringLiteral("qryReceiveAccount"), *m_payee, mine);
        return false;
    }
    // The device may have its account from an earlier run over the same bank; then its sequence id
    // is taken over instead of registering again.
    if (field(mine, QStringLiteral("recordNum")) == QLatin1String("1")) {
        m_seqId = field(mine, QStringLiteral("accountSeqID"));
        return true;
    }
    const int i = m_setup.index;
    const bool here = i % 2 == 0 && m_setup.clients > 1;
    // An account at this bank belongs to the next client's customer, so it is registered under
    // that customer's name, the one setup gave him.
    const Node r = here ? m_payee->registerAccount(QStringLiteral("NVB"), QStringLiteral("Norvane银行"),
                                                   payeeName((i + 1) % m_setup.clients), payeeAccount(i, m_setup.clients))
                        : m_payee->registerAccount(QStringLiteral("DYB"), QStringLiteral("东岳银行"), payeeName(i),
                                                   payeeAccount(i, m_setup.clients));
    if (code(r) != QLatin1String("000")) {
        unexpected(QStringLiteral("register"), *m_payee, r);
        return false;
    }
    m_seqId = field(r, QStringLiteral("accountSeqID"));
    return true;
}

JourneyClient::Step JourneyClient::journey()
{
    // The sequence id is kept between journeys, so a registration that worked is not repeated.
    if (m_seqId.isEmpty() && !registerPayee())
        return Step::Again;
    const int i = m_setup.index;
    // Clients stand on a grid with steps of 0.05 degrees, 300 to a row: client 301 is at 20.05,
    // 110.05. Announcement and search use the same point, which keeps other clients' payees at a
    // distance.
    const double latitude = 20.0 + (i % 300) * 0.05;
    const double longitude = 110.0 + (i / 300) * 0.05;

    // A picture code lost with a killed bank is an interruption, not a wrong code.
    const QString vcode = m_payer->freshVcode();
    if (vcode.isEmpty()) {
        ++m_tally.interrupted;
        QThread::msleep(100);
        return Step::Again;
    }
    const Node login = m_payer->call(QStringLiteral("newLogin2"), {{QStringLiteral("userId"), userId(i)},
                                                                    {QStringLiteral("rsaPin"), m_payer->pin(kPassword)},
                                                                    {QStringLiteral("vCode"), vcode},
                                                                    {QStringLiteral("version"), QStringLiteral("1.23")},
                                                                    {QStringLiteral("deviceID"), payerDevice(i)}});
    if (code(login) != QLatin1String("000"))
        return unexpected(QStringLiteral("login"), *m_payer, login);
    const Node announced = m_payee->announce(m_seqId, latitude, longitude);
    if (code(announced) != QLatin1String("000"))
        return unexpected(QStringLiteral("announce"), *m_payee, announced);

    // Unsigned arithmetic wraps at 32 bits, as this generator needs. Client 0 goes from 1 to
    // 1103527590, which gives 95 + 1 yuan and 52 fen, so "96.52". Amounts run from 1.00 to 99.99.
    m_seed = m_seed * 1103515245u + 12345u;
    const QString amount = QStringLiteral("%1.%2").arg(1 + (m_seed >> 8) % 99).arg((m_seed >> 20) % 100, 2, 10, QLatin1Char('0'));
    const Node found = m_payer->searchPayees(amount, latitude, longitude);
    if (code(found) != QLatin1String("000"))
        return unexpected(QStringLiteral("search"), *m_payer, found);
    const QString wanted = payeeAccount(i, m_setup.clients);
    const QList<Node> list = found.getArrayByString(QStringLiteral("Data/responseBody/receiveAccountList"));
    // Only the last four digits are compared, so an account number listed with its middle masked
    // is still found.
    const auto mine = std::find_if(list.begin(), list.end(), [&wanted](const Node& n) {
        return n.stringByKey(QStringLiteral("accountNo")).right(4) == wanted.right(4);
    });
    if (mine == list.end()) {
        ++m_tally.unexpected[QStringLiteral("search: own payee not listed")];
        return Step::Again;
    }
    const Node order = m_payer->choose(*mine, payerAccount(i), amount, true);
    // Too little money is a regular outcome under load, so the journey counts as done; it ends
    // here without a logout.
    if (code(order) == QLatin1String("031")) {
        ++m_tally.shortOfMoney;
        return Step::Done;
    }
    if (code(order) != QLatin1String("000"))
        return unexpected(QStringLiteral("order"), *m_payer, order);
    const QString orderId = field(order, QStringLiteral("orderId"));

    const Node incoming = m_payee->incomingOrders();
    if (code(incoming) != QLatin1String("000"))
        return unexpected(QStringLiteral("incoming"), *m_payee, incoming);
    // One value in ten makes the payee refuse. The seed 1103527590 shifted by four ends in 4, so
    // that order is accepted.
    const bool accept = (m_seed >> 4) % 10 != 0;
    const Node answered = m_payee->answerOrder(orderId, accept);
    if (code(answered) != QLatin1String("000"))
        return unexpected(QStringLiteral("answer"), *m_payee, answered);
    const Node status = m_payer->paymentStatus();
    if (code(status) != QLatin1String("000"))
        return unexpected(QStringLiteral("status"), *m_payer, status);
    if (!accept) {
        ++m_tally.refused;
    } else {
        const Node confirmed = m_payer->confirmPayment(kWithdraw);
        if (code(confirmed) == QLatin1String("000")) {
            ++m_tally.booked;
            // Reported only after a "000", so the audit can demand that every order passed on here
            // was booked. A confirmation whose answer got lost is not reported.
            if (m_setup.confirmed)
                m_setup.confirmed(orderId);
        } else if (code(confirmed) == QLatin1String("031")) {
            ++m_tally.shortOfMoney;
        } else {
            return unexpected(QStringLiteral("confirm"), *m_payer, confirmed);
        }
    }
    m_payer->call(QStringLiteral("logout"));
    return Step::Done;
}

void JourneyClient::run(const std::atomic<bool>& stop)
{
    // The flag is read between journeys only, so one under way is finished first. Journeys that
    // start over are not counted.
    while (!stop.load()) {
        if (journey() == Step::Done)
            ++m_tally.journeys;
    }
}
