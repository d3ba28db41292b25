/*
 * Turns stored UTF-8 into QStrings and shares one string among equal short texts of a column. A
 * read tries the column's latest text, then its hash table, and only then decodes and remembers a
 * new one. Scope publishes an instance through a thread-local pointer, which current() returns.
 */
#include "store/TextReuse.h"

#include <QStringDecoder>

#include <cstring>

namespace qf::detail {

QString storedText(const char* utf8, int size)
{
    if (size < 3 || std::memcmp(utf8, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(utf8, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8, size));
}

namespace {
thread_local TextReuse* t_current = nullptr;
}

TextReuse::Scope::Scope(TextReuse& reuse)
    : m_previous(t_current)
{
    // Scopes may nest: the destructor brings back the outer one, so they must end in reverse
    // order.
    t_current = &reuse;
}

TextReuse::Scope::~Scope()
{
    t_current = m_previous;
}

TextReuse* TextReuse::current()
{
    return t_current;
}

QString TextReuse::text(int column, const char* utf8, int size)
{
    if (column < 0 || size > kLongestText)
        return storedText(utf8, size);
    if (std::size_t(column) >= m_columns.size())
        m_columns.resize(std::size_t(column) + 1);
    Column& entry = m_columns[std::size_t(column)];
    if (entry.off)
        return storedText(utf8, size);

    ++entry.reads;
    const std::string_view bytes(utf8, std::size_t(size));
    // Rows read in index order mostly repeat the previous row's text: that needs no hashing.
    if (entry.last.data() && bytes == entry.last) {
        // An empty text equals a default view, so the data() test stops it matching before any
        // text was kept.
        ++entry.hits;
        return entry.lastText;
    }
    if (const auto found = entry.texts.find(bytes); found != entry.texts.end()) {
        ++entry.hits;
        entry.last = found->first;
        entry.lastText = found->second;
        return found->second;
    }
    // After a trial, a column that repeats less than one read in four costs more than it saves.
    if (entry.reads >= kTrialReads && entry.hits * 4 < entry.reads) {
        // At 512 reads, 127 hits switch the column off and 128 keep it on.
        entry.off = true;
        entry.texts.clear();
        entry.last = {};
        entry.lastText.clear();
        return storedText(utf8, size);
    }
    QString text = storedText(utf8, size);
    if (entry.texts.size() < std::size_t(kMostTexts)) {
        // A deque doesn't move its elements when it grows at the end, so the views used as keys
        // stay valid.
        const std::string& kept = m_bytes.emplace_back(bytes);
        entry.texts.emplace(std::string_view(kept), text);
        entry.last = kept;
        entry.lastText = text;
    }
    return text;
}

} // namespace qf::detail
