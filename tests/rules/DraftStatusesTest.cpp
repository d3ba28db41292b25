/*
 * Checks how a suggestion about the live version is measured against the same suggestion for the
 * version in preparation: how many of its items are still open, out of how many, and which. It
 * also pins the words shown for a version's state, which draftStatus passes on with the version
 * number.
 */
#include "rules/DraftStatuses.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Suggestion withItems(const QStringList& parts, const QStringList& subject = {})
{
    Suggestion suggestion;
    suggestion.key = QStringLiteral("listing.marketingURL");
    suggestion.parts = parts;
    suggestion.subject = subject;
    return suggestion;
}

TEST(DraftStatusesTest, CountsWhatTheVersionInPreparationLeavesOpen)
{
    // The live items set the total, and those found again in the prepared suggestion are left: of
    // a and b only b comes back, so 1 of 2. Without a prepared suggestion nothing is left. A
    // suggestion with no items counts as one. Subjects are counted only when the live one has no
    // parts, and their order doesn't matter.
    const struct {
        const char* name;
        Suggestion live;
        std::optional<Suggestion> prepared;
        int left;
        int of;
        QStringList open;
    } cases[] = {
        {"settled", withItems({"a", "b"}), std::nullopt, 0, 2, {}},
        {"no items, still firing", withItems({}), withItems({}), 1, 1, {}},
        {"no items, settled", withItems({}), std::nullopt, 0, 1, {}},
        // c is only in preparation and is not counted.
        {"parts", withItems({"a", "b"}), withItems({"b", "c"}), 1, 2, {"b"}},
        {"subjects never list open items", withItems({}, {"US", "DE"}), withItems({}, {"DE", "US"}), 2, 2, {}},
        {"repeats kept", withItems({"a", "a"}), withItems({"a"}), 2, 2, {"a", "a"}},
        // In parts mode the prepared subjects are not read.
        {"parts mode reads parts", withItems({"a"}, {"US"}), withItems({}, {"US", "a"}), 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version and state are the same for all cases and must come through whatever the counts
        // are, even when nothing is left.
        const Brain::DraftStatus status =
            Brain::draftStatus(c.live, c.prepared, QStringLiteral("2.1"), QStringLiteral("IN_REVIEW"));
        EXPECT_EQ(status.left, c.left);
        EXPECT_EQ(status.of, c.of);
        EXPECT_EQ(status.open, c.open);
        EXPECT_EQ(status.version, QStringLiteral("2.1"));
        EXPECT_EQ(status.state, QStringLiteral("in review"));
    }
}

TEST(DraftStatusesTest, VersionStateWords)
{
    // The names match by exact case. Any other text is put in lower case with spaces for
    // underscores, which is why the lower-case "pending_apple_release" doesn't become "approved,
    // being released".
    const struct {
        const char* state;
        const char* text;
    } cases[] = {
        {"PREPARE_FOR_SUBMISSION", "draft"},
        {"READY_FOR_REVIEW", "waiting for review"},
        {"WAITING_FOR_REVIEW", "waiting for review"},
        {"WAITING_FOR_EXPORT_COMPLIANCE", "waiting for review"},
        {"IN_REVIEW", "in review"},
        {"PENDING_DEVELOPER_RELEASE", "approved, waiting for you to release"},
        {"ACCEPTED", "approved, waiting for you to release"},
        {"PENDING_APPLE_RELEASE", "approved, being released"},
        {"PROCESSING_FOR_DISTRIBUTION", "approved, being released"},
        {"REJECTED", "rejected"},
        {"METADATA_REJECTED", "rejected"},
        {"READY_FOR_DISTRIBUTION", "ready for distribution"},
        {"pending_apple_release", "pending apple release"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versionStateText(QString::fromLatin1(c.state)), QString::fromLatin1(c.text)) << c.state;
}

} // namespace
} // namespace qf
