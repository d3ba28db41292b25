#pragma once

#include "derived/Derived.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qf::test {

// Hand-made derived values for the dashboard's tests, set through the controller's `d` setter.
class DerivedBuilder
{
public:
    // A release of the app, after those added before.
    DerivedBuilder& release(const QString& appleID, const QString& id, const QString& version, const QString& liveDay);
    // One finding per app; each key becomes a suggestion titled after it.
    DerivedBuilder& finding(const QString& appleID, const QStringList& ruleKeys);
    DerivedBuilder& progress(const QString& appleID, const QString& ruleKey, const QDateTime& since);
    // Prices for the app, one product per name.
    DerivedBuilder& markets(const QString& appleID, const QStringList& products);
    DerivedBuilder& attention(const QString& id, const QString& text);
    // A fully made release, after those added before.
    DerivedBuilder& event(const ReleaseEvent& event);
    // The app's lifetime value, keeping prices set before.
    DerivedBuilder& lifetime(const QString& appleID, const Lifetime& lifetime);
    DerivedBuilder& milestones(const QString& appleID, const Goals& goals);
    DerivedBuilder& base(const QString& currency);

    const Derived& build() const { return m_value; }
    operator const Derived&() const { return m_value; }

private:
    Derived m_value;
};

} // namespace qf::test
