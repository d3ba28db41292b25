/*
 * Pins the set returned by finishedVersionStates() from both sides: a table of strings checks
 * which ones belong to it, and a size check closes it.
 */
#include "insight/VersionStates.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(VersionStatesTest, OnlyTheSevenEndStatesAreFinished)
{
    const struct {
        const char* state;
        bool finished;
    } cases[] = {
        {"READY_FOR_SALE", true},
        {"READY_FOR_DISTRIBUTION", true},
        {"REPLACED_WITH_NEW_VERSION", true},
        {"REMOVED_FROM_SALE", true},
        {"DEVELOPER_REMOVED_FROM_SALE", true},
        {"INVALID_BINARY", true},
        {"DEVELOPER_REJECTED", true},
        // Still being worked on, or not a state at all.
        {"PREPARE_FOR_SUBMISSION", false},
        {"WAITING_FOR_REVIEW", false},
        {"REJECTED", false},
        {"PENDING_DEVELOPER_RELEASE", false},
        {"ready_for_sale", false},
        {"READY_FOR_SALE ", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finishedVersionStates().contains(QString::fromLatin1(c.state)), c.finished) << c.state;
    // The table can only probe the strings it lists. With its seven true rows all present, a size
    // of 7 rules out a further, unlisted member.
    EXPECT_EQ(finishedVersionStates().size(), 7);
}

} // namespace
} // namespace qf
