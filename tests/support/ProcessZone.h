#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unicode/timezone.h>

#include <ctime>
#include <memory>

namespace qf::test {

// Moves both the C library's and ICU's notion of the local zone for the life of the object.
class ProcessZone
{
public:
    explicit ProcessZone(const char* id)
        : m_hadTz(qEnvironmentVariableIsSet("TZ")), m_tz(qgetenv("TZ")), m_icuZone(icu::TimeZone::createDefault())
    {
        qputenv("TZ", id);
        ::tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    }
    ~ProcessZone()
    {
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        ::tzset();
        icu::TimeZone::adoptDefault(m_icuZone.release());
    }
    ProcessZone(const ProcessZone&) = delete;
    ProcessZone& operator=(const ProcessZone&) = delete;

private:
    bool m_hadTz;
    QByteArray m_tz;
    std::unique_ptr<icu::TimeZone> m_icuZone;
};

} // namespace qf::test
