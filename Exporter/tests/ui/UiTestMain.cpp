// The user-interface tests run on Qt's offscreen platform: no display needed.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace zyexp::test {

namespace {
std::unique_ptr<zyhostqt::Desktop> theDesktop;
}

zyhostqt::Desktop& desktop()
{
    return *theDesktop;
}

} // namespace zyexp::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zyexp::test::theDesktop = zyhostqt::Desktop::OpenOffscreen();
    const int result = RUN_ALL_TESTS();
    zyexp::test::theDesktop.reset();
    return result;
}
