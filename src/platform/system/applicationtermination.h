#pragma once

#include <functional>

// Ending the application on the customer's request (maintenance, a refused
// configuration, declining the terms). The default ends the run loop with
// the status, so the termination steps (the last usage reports) still run;
// tests put a recorder in its place.
class ApplicationTermination final
{
public:
    using Handler = std::function<void(int status)>;

    static void terminate(int status);
    // An empty handler restores the default.
    static void setHandler(Handler handler);
};
