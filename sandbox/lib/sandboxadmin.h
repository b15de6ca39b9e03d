#pragma once

#include "sandbox/lib/sandboxsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The administration commands over a state folder: customers are read and
// added in the database directly; the SMS outbox and picture codes are read
// from the running bank through its loopback-only sandbox reads.
class SandboxAdmin final
{
public:
    struct NewCustomer
    {
        QString userId;
        QString name;
        QString mobile;
        QString isBank = QStringLiteral("1");
        QString isTolmar = QStringLiteral("0");
        QString userType = QStringLiteral("1");
        QString isSetTool = QStringLiteral("1");
        QString accountNo;          // optional first account
        QString alias;
        QString openBank;
        QString balance = QStringLiteral("0.00");
    };

    explicit SandboxAdmin(SandboxSettings settings) : m_settings(std::move(settings)) {}

    // Each returns false with a message in error; results go to out.
    bool listCustomers(QStringList* out, QString* error);
    bool addCustomer(const NewCustomer& c, const QByteArray& password, const QByteArray& withdrawPassword,
                     QStringList* out, QString* error);
    bool bindDevice(const QString& userId, const QString& deviceId, QStringList* out, QString* error);
    bool sms(const QString& mobile, QStringList* out, QString* error);
    bool vcode(const QString& session, QStringList* out, QString* error);
    // Ends the running bank's sessions of a customer, or one session, or
    // (all) every one at once, as an idle time would: the phone's next
    // logged-in request answers "400".
    bool expireSessions(const QString& userId, const QString& session, bool all, QStringList* out, QString* error);
    // What phones sent to the collection server: each device's basic
    // information, then every action record; only one device's when given.
    bool listCollected(const QString& deviceId, QStringList* out, QString* error);
    // The feedback the bank has received, oldest first, one line each:
    // time, type, name, title, mobile, e-mail, city, text.
    bool listFeedback(QStringList* out, QString* error);
    // A customer's text made safe for one line of a terminal: control
    // characters (line breaks, tabs, escapes) shown as \n, \t, \xHH.
    static QString printable(const QString& text);

private:
    bool getJson(const QString& pathAndQuery, QByteArray* body, QString* error);
    bool postJson(const QString& pathAndQuery, QByteArray* body, QString* error);
    bool callJson(bool post, const QString& pathAndQuery, QByteArray* body, QString* error);
    SandboxSettings m_settings;
};
