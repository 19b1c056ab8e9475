// SPDX-License-Identifier: MIT
// The one way tests put the toolkit's process-wide state in order: derive
// the fixture from ToolkitTest (or from WidgetTest, which adds SDL's video
// and event queue). A derived fixture calls its base's SetUp first and its
// base's TearDown last.
#ifndef KESSOLO_TEST_FIXTURE_H
#define KESSOLO_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

// Before and after every test, the state a program starts with: the kessolo
// revision, German texts with an empty language table, the text cursor's
// variables at their start values and no timer armed. After the test, SDL is
// shut down and there is no display surface, however the test ended.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts that state back in the middle of a test, for a table of cases
    // that each start afresh; SDL is left as it is.
    static void resetToolkit();
};

// ToolkitTest with SDL's video up and no user event in its queue, which the
// widgets post to.
class WidgetTest : public ToolkitTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Captures standard output from construction until take(). When the test
// leaves the scope first (a failed ASSERT returns from it), the destructor
// ends the capture, so the next capture in the binary does not find one
// still open and abort the whole run.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture and returns what was written meanwhile.
    std::string take();

private:
    bool open_;
};

#endif
