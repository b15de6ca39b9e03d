#pragma once

#include <QJsonObject>
#include <QString>

class SandboxDatabase;

// Fills an empty database from a demo data document: banks, customers with
// their accounts, balances, passwords (stored as hashes), bound devices and
// earlier transfers (dated back from the day of seeding), registered
// receiving accounts, and FAQ entries. A database seeded before it kept
// earlier transfers gets those once.
class DemoData final
{
public:
    // The document shipped with the sandbox.
    static QJsonObject shipped();
    static bool load(const QString& file, QJsonObject* out, QString* error);
    // Seeds when the database holds no bank yet; false with error on failure.
    static bool seedIfEmpty(SandboxDatabase& db, const QJsonObject& demo, int iterations, qint64 nowMs,
                            QString* error);
};
