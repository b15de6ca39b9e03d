#pragma once

#include <QString>
#include <sys/types.h>

// A virtual X display of the benchmark's own, on the first free display
// number, gone with the object.
class XvfbDisplay final
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts Xvfb with one screen of width x height; false (with error()) when it cannot.
    bool start(int width, int height);
    QString display() const { return m_display; }   // ":N"
    QString error() const { return m_error; }

private:
    pid_t m_pid = -1;
    QString m_display;
    QString m_error;
};
