#pragma once

#include <QString>

// Registers the compiled resource bundle (pictures, sounds, localisation
// table) so that ":/images/<name>", ":/sounds/<name>" and
// ":/localization/zh_CN.json" resolve.
namespace Resources {
// Looks for tumopay.rcc in $TUMOPAY_RCC, next to the program, then in the
// build tree, and registers the first one found. Registers at most once;
// returns whether a bundle is registered. Looks only on the first call.
bool registerBundle();

// Registers the bundle at path (tests, tools); false if it cannot be read.
bool registerBundle(const QString& path);

// The registered bundle's path, empty while none is.
QString bundlePath();

// The folder of the application's resources: where the registered bundle
// lies (files that cannot live inside it, such as databases, lie beside
// it), else the program's folder.
QString resourcePath();

// The places registerBundle() looks in, in order.
QStringList candidatePaths();
} // namespace Resources
