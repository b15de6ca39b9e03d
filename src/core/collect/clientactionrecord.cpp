/*
 * Supplies the key list of an action record, the lookup of a value by key and the clean-up of text
 * for XML. The clean-up is shared by the file format and the batch sent to the server, so both
 * hold the same characters.
 */
#include "core/collect/clientactionrecord.h"

using namespace Qt::StringLiterals;

// ZQClientCollect writes out the same keys in the same order when it builds a record; change both
// together.
const QStringList& ClientActionRecord::keys()
{
    static const QStringList k = {u"device_id"_s,  u"last_open_time"_s, u"last_close_time"_s, u"access_internet_type"_s,
                                  u"user_location"_s, u"function_use_stat"_s, u"other"_s, u"app_name"_s,
                                  u"app_version"_s, u"os_type"_s, u"publish_channelType"_s, u"os_version"_s};
    return k;
}

// The first field with the key wins. An absent key gives a null string, which isEmpty() does not
// tell from an empty value.
QString ClientActionRecord::value(const QString& key) const
{
    for (const Field& f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

QString ClientActionRecord::xmlText(const QString& text)
{
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = out.at(i).unicode();
        // A valid pair such as D83D DE00 is skipped as a whole. D83D followed by "a", or standing
        // last, falls through and is replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800)
            || (c >= 0xE000 && c <= 0xFFFD);
        // One unit replaces one unit, so the length n taken before the loop stays right.
        if (!allowed)
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}
