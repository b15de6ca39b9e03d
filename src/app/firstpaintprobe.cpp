/*
 * Watches a widget through an event filter and, at its first paint event, queues a call that
 * prints the elapsed time and ends the program.
 */
#include "firstpaintprobe.h"

#include "startuptrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

FirstPaintProbe::FirstPaintProbe(QWidget* widget) : QObject(widget)
{
    // The widget is also the parent, so the filter is deleted with it.
    widget->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    // Further paints can arrive before the queued call runs; the flag keeps it to one.
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // After this paint and the frame it belongs to are done.
        QMetaObject::invokeMethod(
            this,
            [] {
                // Read first, so that tracing and printing don't count.
                const double ms = StartupTrace::sinceProcessStartMs();
                StartupTrace::mark(QStringLiteral("home screen painted"));
                std::printf("tumopay: first paint after %.1f ms (scale %s)\n", ms,
                            qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").constData() : "1");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
