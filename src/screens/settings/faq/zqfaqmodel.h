#pragma once

#include "screens/settings/faq/zqfaqdata.h"

#include <QList>
#include <QStringList>
#include <functional>

// The FAQ as the screens show it: the questions, and each question and
// answer cut into display lines.
class ZQFAQModel
{
public:
    static constexpr double kFontValue = 15;
    static constexpr double kViewWidth = 255;

    ZQFAQData faqData;
    QStringList listArray;
    QList<QStringList> listData;
    QList<QStringList> contentData;

    void loadData(const ZQFAQData& data);

    // Cuts text into lines for the system font of size fontValue and width
    // viewWidth, and appends the list of lines to container.
    static void cutString(const QString& text, QList<QStringList>& container, double fontValue, double viewWidth);
    // The same with the width of a text measured by measure.
    using Measure = std::function<double(const QString&)>;
    static QStringList cutString(const QString& text, const Measure& measure, double viewWidth);
};
