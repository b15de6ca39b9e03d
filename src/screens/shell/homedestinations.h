#pragma once

#include <functional>

class HomeViewController;
class UIViewController;

// Where the home screen's pay and records buttons lead once the customer
// is logged in: the payment entry and the records screen. Each is made by
// one registered factory, so that the screen that takes over registers
// itself (e.g. with a static HomeDestinationRegistration in a source file of
// the program) and the home screen does not change. Until one is
// registered, a placeholder screen stands in.
class HomeDestinations final
{
public:
    // The payment entry, made for the home screen that pushes it.
    using PayEntryFactory = std::function<UIViewController*(HomeViewController& home)>;
    // The records screen, told whether the customer is logged in.
    using RecordsFactory = std::function<UIViewController*(bool isLoginFlag)>;

    static void setPayEntryFactory(PayEntryFactory factory);
    static void setRecordsFactory(RecordsFactory factory);
    static bool hasPayEntryFactory();
    static bool hasRecordsFactory();

    // A new screen for the stack (the caller pushes it).
    static UIViewController* newPayEntry(HomeViewController& home);
    static UIViewController* newRecords(bool isLoginFlag);

    // Back to the placeholders (tests).
    static void reset();
};
