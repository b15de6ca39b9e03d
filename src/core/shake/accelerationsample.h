#pragma once

// One accelerometer reading: the accelerations along the three axes of the
// phone, in units of the earth's gravity (g).
struct AccelerationSample
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const AccelerationSample&, const AccelerationSample&) = default;
};
