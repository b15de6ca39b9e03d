#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// What the automation commands do to the phone screen, callable from tests
// and from the commands other features add. Geometry is in points relative
// to the phone screen; input goes in as real mouse and key events, so that
// event filters, validators and input filters run as for a user.
namespace AutomationWidgets {

// A widget with this dynamic property set to true carries a secret: its text
// is masked in the tree and it is left out of screenshots.
inline constexpr char kSecretProperty[] = "tumopaySecret";

// The screen the commands work on: the key window's phone screen unless a
// test set another one (null restores the default).
QWidget* phoneScreen();
void setPhoneScreen(QWidget* screen);

// Every visible widget below screen, parents before children, in paint order.
QList<QWidget*> visibleWidgets(QWidget* screen);
// A label's, button's or field's text (a secret field's or secret widget's
// mask only); "" for any other widget.
QString textOf(const QWidget* widget);
// {"class","name","text","x","y","w","h","enabled"} (and "image" for
// picture views).
QJsonObject describe(const QWidget* widget, QWidget* screen);
QRect frameOnScreen(const QWidget* widget, QWidget* screen);

// The first visible widget with this text or objectName that a tap at its
// centre would reach, else the first one with it at all; null if none.
QWidget* findByText(QWidget* screen, const QString& text);
QWidget* findByName(QWidget* screen, const QString& name);

// The point a tap on widget goes to: the centre of its part that is on the
// screen; none when no part of it is.
std::optional<QPoint> tapPoint(const QWidget* widget, QWidget* screen);

// A mouse press and release at point through the phone's window. Returns
// the error, or "" when the tap was delivered.
QString tapAt(QWidget* screen, const QPoint& point);

// A finger put down at from, moved to to in steps moves and lifted there,
// through the phone's window; the points stay where they are on the screen
// whatever moves under them. Returns the error, or "".
QString dragAt(QWidget* screen, const QPoint& from, const QPoint& to, int steps = 8);

// Key events to widget (it gets the focus first): every character of text,
// "\n" as Return, "\b" as Backspace, "\t" as Tab; then the key sequence key
// ("Backspace", "Ctrl+A", ...) if not empty. Returns the error (a key
// sequence that names no key), or "".
QString typeInto(QWidget* widget, const QString& text, const QString& key = {});

// The widget (the phone screen) at device pixel ratio 2, whatever the
// display's is; secret widgets are not drawn.
QImage grab(QWidget* widget);

} // namespace AutomationWidgets
