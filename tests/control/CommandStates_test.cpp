// Which commands are enabled in each run state, with and without projects.
#include <gtest/gtest.h>

#include "control/RunControl.h"

namespace {

struct StatesCase {
    int runState;
    int masterRows;
    CommandStates expected;  // open, run, pause, del, manage, compact, report
};

class CommandStatesTest : public testing::TestWithParam<StatesCase> {};

TEST_P(CommandStatesTest, FollowTheRunState) {
    EXPECT_EQ(CommandStatesFor(GetParam().runState, GetParam().masterRows), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandStatesTest,
    testing::Values(StatesCase{RUN_NONE, 3, {false, false, false, false, false, true, false}},
                    StatesCase{RUN_NONE, 4, {true, false, false, false, true, true, false}},
                    StatesCase{RUN_RUNNING, 5, {false, false, true, true, true, false, false}},
                    StatesCase{RUN_WAITING, 4, {true, true, false, true, true, true, true}},
                    StatesCase{RUN_DONE, 4, {true, false, false, true, true, true, true}}));

}  // namespace
