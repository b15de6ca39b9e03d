#include "core/security/processrandom.h"

#include <QDateTime>
#include <QMutex>

#include <random>

namespace {

struct State
{
    QMutex lock;
    std::minstd_rand engine{quint32(QDateTime::currentMSecsSinceEpoch())};
};

State& state()
{
    static State s;
    return s;
}

} // namespace

quint32 ProcessRandom::next()
{
    State& s = state();
    // Callers are on the main thread; the lock only keeps a stray caller from
    // corrupting the engine.
    QMutexLocker locker(&s.lock);
    return quint32(s.engine()) & 0x7FFFFFFFu;
}

void ProcessRandom::seed(quint32 value)
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    s.engine.seed(value);
}
