// A look at another display scale: the toolkit reads QT_SCALE_FACTOR once, when the
// application starts, so a test that wants another scale runs itself again in a process of
// its own that starts with it.
#pragma once

namespace testsupport {

// Whether this process runs at `factor` (no QT_SCALE_FACTOR counts as "1"). When it does not,
// the current test is run again in a process started at that factor, whose failures are this
// test's; the caller then returns.
bool RunsAtScale(const char* factor);

// The same on an offscreen screen of width x height pixels, at `factor`.
bool RunsOnScreen(const char* factor, int width, int height);

}  // namespace testsupport
