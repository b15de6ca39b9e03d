// The platform's opener of outside addresses (upgrade, store and web pages),
// behind the hook the logic libraries call.

#include "platform/system/desktopurlopener.h"

namespace {
const bool g_registered = [] {
    DesktopUrlOpener::install();
    return true;
}();
} // namespace
