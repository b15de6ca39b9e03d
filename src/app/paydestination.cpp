// The home screen's pay button leads to the payment entry once the customer
// is logged in.

#include "screens/pay/shake/payshakeviewcontroller.h"
#include "screens/shell/homedestinations.h"
#include "screens/shell/homeviewcontroller.h"

namespace {
const bool g_registered = [] {
    HomeDestinations::setPayEntryFactory(
        [](HomeViewController& home) -> UIViewController* { return new PayShakeViewController(&home); });
    return true;
}();
} // namespace
