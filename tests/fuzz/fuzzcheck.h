#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// Stops a harness when an oracle does not hold: the fuzzer keeps the input,
// the replay names the file.
[[noreturn]] inline void fuzzFail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "fuzz oracle failed: %s %s\n", what, detail.toUtf8().left(2000).constData());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                                                                      \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            fuzzFail(#cond, detail);                                                                                   \
    } while (false)
