#pragma once

#include "core/tree/node.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace httplib {
class Client;
}

// One phone talking to a sandbox bank the way the client does: form bodies
// encoded like the client's, the session cookie kept between requests,
// signed prefixes made with the deployment's key, passwords sent as PIN
// blocks, answers read with the client's own XML tree builder.
class SandboxPhone final
{
public:
    using Fields = QList<QPair<QString, QString>>;

    SandboxPhone(const QString& baseUrl, const QByteArray& signKey, const QString& modulusHex,
                 const QString& deviceId, const QString& caPath = QString());
    ~SandboxPhone();

    // How this phone connects (before its first request): from a given
    // loopback address, a new connection for every request, or over the
    // connection of another phone (both then must be used from one thread).
    void setSourceAddress(const QString& address);
    void setKeepAlive(bool on);
    void shareConnectionWith(const SandboxPhone& other);
    // Called after every request with its duration and HTTP status (0: no answer).
    void setObserver(std::function<void(qint64 micros, int status)> observer) { m_observer = std::move(observer); }

    // POST /bank/<interface> with "channelType=8" first, then fields.
    Node call(const QString& interface, const Fields& fields = {});
    // The same after the signed prefix with the given time stamp (the
    // server day when empty).
    Node callSigned(const QString& interface, const Fields& fields = {}, const QString& stamp = QString(),
                    const QString& signData = QString());
    // Raw requests below the base address.
    QByteArray post(const QString& path, const QByteArray& body, int* status = nullptr);
    QByteArray get(const QString& path, int* status = nullptr);

    // Fetches a picture code, reads it through the sandbox tools and logs in.
    Node login(const QString& userId, const QString& password, bool typeRightCode = true);
    // Fetches the picture (so the session holds a code) and returns it.
    QString freshVcode();
    QString lastOtp(const QString& mobile);
    // Logs in and, when the device is not bound, binds it with the SMS code.
    bool loginAndBind(const QString& userId, const QString& password, const QString& mobile);

    // The journey's steps; each returns the answer tree.
    Node registerAccount(const QString& bankCode, const QString& bankName, const QString& name, const QString& number);
    Node announce(const QString& accountSeqId, double latitude, double longitude);
    Node searchPayees(const QString& amount, double latitude, double longitude);
    Node choose(const Node& candidate, const QString& fromAccount, const QString& amount, bool duplicateConfirm);
    Node paymentStatus();
    Node confirmPayment(const QString& withdrawPassword);
    Node incomingOrders();
    Node answerOrder(const QString& orderId, bool accept);
    Node balanceOf(const QString& account);

    QString pin(const QString& password) const;
    static QString dayStamp(qint64 msSinceEpoch);
    static QString secondStamp(qint64 msSinceEpoch);
    QString sign(const QString& stamp) const;

    QString session() const { return m_session; }
    void setSession(const QString& s) { m_session = s; }
    QString deviceId() const { return m_device; }
    void setDeviceId(const QString& d) { m_device = d; }
    QByteArray lastBody() const { return m_lastBody; }
    int lastStatus() const { return m_lastStatus; }

    static QByteArray encode(const Fields& fields, bool leadingAmpersand);

private:
    // A POST of body or a GET, with the session cookie; keeps the answer.
    QByteArray send(bool post, const QString& path, const QByteArray& body, int* status);
    void takeCookie(const std::string& setCookie);

    QString m_base;
    QByteArray m_key;
    QString m_modulus;
    QString m_device;
    QString m_session;
    std::shared_ptr<httplib::Client> m_client;
    std::function<void(qint64, int)> m_observer;
    QByteArray m_lastBody;
    int m_lastStatus = 0;
};
