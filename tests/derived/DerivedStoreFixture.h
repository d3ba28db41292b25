#pragma once

#include "derived/ComputeDerived.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/StoreTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

// A store file and a settings file in a temporary home, the clock fixed on 2025-03-05, and the
// rows and caches the derived stages read, written in a call each.

namespace qf::test {

inline const QString kFixtureToday = QStringLiteral("2025-03-05");

// The day `offset` days from the fixture's today in California.
inline QString day(int offset)
{
    return shiftDay(kFixtureToday, offset);
}

inline QVariantList texts(const QStringList& list)
{
    return QVariantList(list.cbegin(), list.cend());
}

class DerivedStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        setClockForTesting([this] { return now; });
    }
    void TearDown() override { setClockForTesting({}); }

    // One computation on a context of its own, over what was written so far.
    Derived compute()
    {
        context->save();
        const std::unique_ptr<ModelContext> own = container->makeContext();
        Settings settings;
        Derived value = Derived::empty();
        computeDerived(value, *own, settings);
        return value;
    }

    void store(const char* key, const QVariant& value)
    {
        Settings settings;
        settings.setValue(QString::fromLatin1(key), value);
        settings.sync();
    }

    void addApp(const QString& appleID, const QString& name, std::optional<bool> monetized = std::nullopt)
    {
        auto app = std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name);
        app->monetized = monetized;
        context->insert(app);
    }

    void addVersion(const QString& versionID, const QString& appleID, const QString& version, const char* state,
                    QDate created)
    {
        auto row = std::make_shared<AppVersion>(versionID, appleID, version, QString::fromLatin1(state));
        row->createdDate = QDateTime(created, QTime(0, 0), Qt::UTC);
        context->insert(row);
    }

    static const Finding* findingOf(const QList<Finding>& list, const QString& appleID)
    {
        for (const Finding& finding : list) {
            if (finding.appleID == appleID)
                return &finding;
        }
        return nullptr;
    }

    static std::optional<Suggestion> suggestionOf(const QList<Finding>& list, const QString& appleID, const char* key)
    {
        if (const Finding* finding = findingOf(list, appleID)) {
            for (const Suggestion& suggestion : finding->suggestions) {
                if (suggestion.key == QLatin1String(key))
                    return suggestion;
            }
        }
        return std::nullopt;
    }

    QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(20, 0), Qt::UTC);
};

} // namespace qf::test
