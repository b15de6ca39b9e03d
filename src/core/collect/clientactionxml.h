#pragma once

#include "core/collect/clientactionrecord.h"

#include <QList>
#include <QString>

// The batch of action records as the collection server reads it: a <Data>
// document with one <Element> per record and each value in a CDATA section.
class ClientActionXml final
{
public:
    static QString build(const QList<ClientActionRecord>& records);
    // A value as CDATA; a "]]>" inside it is split across two sections, so
    // that it cannot end the section early and the same text arrives.
    // Characters XML cannot hold arrive as U+FFFD.
    static QString cdata(const QString& value);
};
