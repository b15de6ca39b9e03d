#pragma once

#include "sandboxphone.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class LatencyRecorder;

// One load client: a payer customer and his payee's phone walking the whole
// journey (login, announcement, search, order, acceptance, status poll,
// confirmation, logout) again and again. A journey that loses its server
// (connection refused, login expired after a restart) starts over.
class JourneyClient final
{
public:
    struct Setup
    {
        QString baseUrl;
        QByteArray signKey;
        QString modulus;
        QString caPath;               // with HTTPS
        int index = 0;                // picks the customer, the devices and a place of its own
        int clients = 1;              // how many clients share the bank
        bool keepAlive = true;
        bool oneConnection = false;   // payer and payee share one connection
        QString sourceAddress;        // empty: the system's choice
        LatencyRecorder* latency = nullptr;
        std::function<void(const QString& orderId)> confirmed;   // a confirmation answered "000"
    };
    struct Tally
    {
        int journeys = 0;
        int booked = 0;
        int refused = 0;
        int shortOfMoney = 0;
        int interrupted = 0;          // no answer, or the login was gone
        QHash<QString, int> unexpected;   // "step code" -> count
    };

    explicit JourneyClient(Setup setup);
    ~JourneyClient();

    // Walks journeys until stop is set.
    void run(const std::atomic<bool>& stop);
    const Tally& tally() const { return m_tally; }

    // The customer, devices and accounts of client i, as setup makes them.
    static QString userId(int i);
    static QString payerDevice(int i);
    static QString payeeDevice(int i);
    static QString payerAccount(int i);
    // Where payee i receives: even ones into the next client's account here,
    // odd ones at another bank.
    static QString payeeAccount(int i, int clients);
    static QString payeeName(int i);

    static inline const QString kPassword = QStringLiteral("abc12345");
    static inline const QString kWithdraw = QStringLiteral("123456");
    static constexpr qint64 kStartBalanceFen = 10000000;   // 100 000.00

private:
    enum class Step { Done, Again };
    Step journey();
    bool registerPayee();
    // Counts an answer that is not what the journey needs; Again.
    Step unexpected(const QString& step, const SandboxPhone& phone, const Node& answer);

    Setup m_setup;
    std::unique_ptr<SandboxPhone> m_payer;
    std::unique_ptr<SandboxPhone> m_payee;
    QString m_seqId;
    Tally m_tally;
    quint32 m_seed;
};
