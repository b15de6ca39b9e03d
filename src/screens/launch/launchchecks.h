#pragma once

// The launch checks and the terms of use over the home screen: registered
// for a real run, left out of the screenshot run (which has no bank).
void installLaunchChecks();
