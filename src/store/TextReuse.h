#pragma once

#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qf::detail {

// Stored UTF-8 as text. Unlike QString::fromUtf8, which drops a byte-order mark at the start,
// it keeps every character that was stored.
QString storedText(const char* utf8, int size);

// Hands out one shared QString per repeated short text of a column while rows are read, so a
// million sales rows hold a few hundred day, currency and type texts instead of a million
// copies of each, and readers can tell equal texts apart by their storage. A column whose texts
// seldom repeat (identifiers, review bodies) is soon left alone.
class TextReuse
{
public:
    QString text(int column, const char* utf8, int size);

    // Makes `reuse` the one this thread's column reads use until the scope ends.
    class Scope
    {
    public:
        explicit Scope(TextReuse& reuse);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TextReuse* m_previous;
    };
    static TextReuse* current();

private:
    static constexpr int kLongestText = 64;
    static constexpr int kMostTexts = 4096;
    static constexpr int kTrialReads = 512;

    struct Column
    {
        std::unordered_map<std::string_view, QString> texts; // keys point into m_bytes
        std::string_view last;                              // the latest text handed out from `texts`
        QString lastText;
        int reads = 0;
        int hits = 0;
        bool off = false;
    };
    std::vector<Column> m_columns;
    std::deque<std::string> m_bytes;
};

} // namespace qf::detail
