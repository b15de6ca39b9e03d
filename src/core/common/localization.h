#pragma once

#include <QString>

// The application's localisation table (key -> text). A key the table has
// no entry for is shown as itself.
QString ZQLocalizedString(const QString& key);

namespace Localization {
// Replaces the table (tests); an empty path reloads the shipped one.
void loadTable(const QString& jsonPath = {});
} // namespace Localization
