#pragma once

#include "support/HostProcess.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

// A test that runs the host: the host and the plug-in it loads get a fresh,
// empty data root of their own, and the test an empty "work" folder in it.
class HostRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<ScopedEnvironmentVariable>("TARQUELL_DATA_ROOT",
                                                                  dataRoot.root().getFullPathName());
        work = dataRoot.root().getChildFile("work");
        ASSERT_TRUE(work.createDirectory());
    }

    ScopedTempDataRoot dataRoot;
    std::unique_ptr<ScopedEnvironmentVariable> environment;
    juce::File work;
};

} // namespace tq::test
