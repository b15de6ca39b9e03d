#pragma once

#include <QFont>

// The system font at a size in points (Chinese-capable family).
namespace UIFont {
QFont systemFontOfSize(double points);
QFont boldSystemFontOfSize(double points);
} // namespace UIFont
