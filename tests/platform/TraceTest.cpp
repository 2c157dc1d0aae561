/*
 * Tests that a TraceCapture collects the text of Trace calls without limiting line length, and
 * that an inner capture hands output back to the outer one when it ends.
 */
#include "platform/Trace.h"

#include <gtest/gtest.h>
#include <string>

TEST(Trace, CaptureCollectsFormattedTextIncludingLongLines)
{
    TraceCapture capture;
    Trace("ChunkID = 0x%x = %s\n", 0x46464952u, "RIFF");
    // 2000 characters, to check that long formatted text is kept whole.
    const std::string longText(2000, 'x');
    Trace("%s|", longText.c_str());
    EXPECT_EQ(capture.Text(), "ChunkID = 0x46464952 = RIFF\n" + longText + "|");
}

TEST(Trace, NestedCaptureRestoresTheOuterSink)
{
    TraceCapture outer;
    {
        TraceCapture inner;
        Trace("inner");
        EXPECT_EQ(inner.Text(), "inner");
    }
    Trace("outer");
    EXPECT_EQ(outer.Text(), "outer");
}
