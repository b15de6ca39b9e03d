#include "xserverhold.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace {
// The three calls of the X C binding we need; taken at run time, so that
// the program neither builds nor runs against X where there is none.
using Connect = void* (*)(const char*, int*);
using HasError = int (*)(void*);
using Disconnect = void (*)(void*);
} // namespace

XServerHold::XServerHold()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    m_library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return;
    const auto connect = reinterpret_cast<Connect>(::dlsym(m_library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(m_library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(m_library, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return;
    void* connection = connect(nullptr, nullptr);
    // A failed connection is still an object to free.
    if (connection && hasError(connection)) {
        disconnect(connection);
        connection = nullptr;
    }
    m_connection = connection;
}

XServerHold::~XServerHold()
{
    if (m_connection) {
        if (const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(m_library, "xcb_disconnect")))
            disconnect(m_connection);
    }
    if (m_library)
        ::dlclose(m_library);
}
