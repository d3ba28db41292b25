#include "store/InternedText.h"

#include "store/TextReuse.h"

#include <QHash>

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

namespace {

struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};

// Never shrinks: handles are plain pointers into it, read without a lock from any thread.
struct Pool {
    std::mutex mutex;
    std::deque<QString> texts;
    QHash<QString, const QString*> byText;
    std::unordered_map<std::string, const QString*, BytesHash, std::equal_to<>> byUtf8;

    static Pool& instance()
    {
        static Pool* pool = new Pool; // outlives every static that may hold a handle
        return *pool;
    }

    // Caller holds the mutex.
    const QString* keep(const QString& text)
    {
        const auto found = byText.constFind(text);
        if (found != byText.cend())
            return found.value();
        // A copy of its own: the caller's text may carry spare capacity, which would stay for good.
        const QString* kept = &texts.emplace_back(text.constData(), text.size());
        byText.insert(*kept, kept);
        return kept;
    }
};

// Rows read in a row repeat a few hundred texts: a small cache per thread answers most of them
// without the lock.
struct RecentTexts {
    struct Slot {
        const std::string* bytes = nullptr; // the pool's key, stable for good
        const QString* text = nullptr;
    };
    std::array<Slot, 1024> entries;
};

} // namespace

const QString& InternedText::emptyText() noexcept
{
    static const QString empty;
    return empty;
}

InternedText::InternedText(const QString& text)
{
    if (text.isEmpty())
        return;
    Pool& pool = Pool::instance();
    const std::lock_guard lock(pool.mutex);
    m_text = pool.keep(text);
}

// Read as a QString reads a literal, so a field set from one holds what a QString field did.
InternedText::InternedText(const char* utf8)
    : InternedText(QString::fromUtf8(utf8))
{
}

InternedText InternedText::fromUtf8(const char* utf8, qsizetype size)
{
    if (size <= 0)
        return {};
    const std::string_view bytes(utf8, std::size_t(size));
    thread_local RecentTexts recent;
    const size_t hash = BytesHash{}(bytes);
    RecentTexts::Slot& slot = recent.entries[hash % recent.entries.size()];
    if (slot.bytes && *slot.bytes == bytes)
        return InternedText(slot.text);

    Pool& pool = Pool::instance();
    const std::lock_guard lock(pool.mutex);
    auto found = pool.byUtf8.find(bytes);
    if (found == pool.byUtf8.end()) {
        const QString* kept = pool.keep(detail::storedText(utf8, int(size)));
        found = pool.byUtf8.emplace(std::string(bytes), kept).first;
    }
    slot = {&found->first, found->second};
    return InternedText(found->second);
}

} // namespace qf
