#pragma once

#include <QJsonObject>

// The automation commands of the simulator itself:
//   {"cmd":"events"[,"after":ID][,"kind":"answer"]}   the event log ("events", "last")
//   {"cmd":"route"[,"walk":{"bearing":DEG,"speed":M_S}][,"replay":FILE][,"stop":true]}
//   {"cmd":"restart"}                                  the phone restarts after answering
//   {"cmd":"window"}                                   window and screen geometry, zoom, pid
//   {"cmd":"deskshot","path":FILE}                     the whole screen the window is on, as PNG
class SimulatorCommands final
{
public:
    // Registers them with the automation server (once).
    static void install();

    static QJsonObject eventsCommand(const QJsonObject& request);
    static QJsonObject routeCommand(const QJsonObject& request);
    static QJsonObject restartCommand(const QJsonObject& request);
    static QJsonObject windowCommand(const QJsonObject& request);
    static QJsonObject deskshotCommand(const QJsonObject& request);
};
