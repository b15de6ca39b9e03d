#pragma once

#include <QJsonObject>
#include <QKeySequence>

class QWidget;

// How a desktop drives the phone's sensors and radios: the simulator
// controls (shake, position and location switches, network), the automation
// commands "shake", "location" and "network", and a keyboard shortcut in the
// phone window that shakes.
class DeviceSimulation final
{
public:
    // Registers the controls and commands, and gives the key window the
    // shortcut; a second call changes nothing.
    static void install();

    // {"cmd":"shake"[,"trace":FILE][,"wait":true]}: plays the default or the
    // named trace (a path, or a shipped trace's file name); with "wait" the
    // answer comes when the trace has been played.
    static void shakeCommand(const QJsonObject& request, const std::function<void(const QJsonObject&)>& reply);
    // {"cmd":"location"[,"lat":…,"lon":…][,"services":bool][,"refused":bool][,"noFix":bool]}
    static QJsonObject locationCommand(const QJsonObject& request);
    // {"cmd":"network"[,"type":"offline"|"wifi"|"mobile"|"platform"]}
    static QJsonObject networkCommand(const QJsonObject& request);

    static QKeySequence shakeShortcut();
    // Adds the shortcut to window (once per window).
    static void addShakeShortcut(QWidget* window);
};
