#pragma once

#include <QString>
#include <cstdio>
#include <mutex>

// The sandbox's request log: one line per request on a stream (standard
// error), every field escaped so that nothing a peer sends can break a line
// or forge one.
class RequestLog final
{
public:
    explicit RequestLog(std::FILE* out = stderr) : m_out(out) {}

    struct Entry
    {
        QString interface;
        QString customer;
        QString order;
        QString outcome;
        qint64 elapsedMs = 0;
    };
    void write(const Entry& e);

    // The line of an entry at a time ("yyyy-MM-dd HH:mm:ss.zzz"), without its newline.
    static QString line(const QString& time, const Entry& e);
    // Control characters (and the line and paragraph separators) as \xHH or
    // \uHHHH, a backslash doubled and, unless kept, a space as \x20: a field
    // that came from a peer stays one word. Empty is "-".
    enum class Spaces { Escape, Keep };
    static QString escaped(const QString& field, Spaces spaces = Spaces::Escape);

private:
    std::FILE* m_out;
    std::mutex m_mutex;
};
