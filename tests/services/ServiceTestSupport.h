#pragma once
// A booted headless engine with the services forgotten: each test starts a fresh run, as the
// services' "destroyed for the rest of the run" flags would otherwise leak from one test to the next.
#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "services/Singleton.h"

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() { resetSingletonsForTests(); }

    engine::testkit::TestEngine te;
};
