#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <type_traits>

namespace qf {

// A text kept once for the life of the process: an eight-byte handle to one shared, never
// changed copy. For the columns of the report rows (apps, days, versions, currencies,
// countries, products, metric keys), which take their texts from a small set per account but
// are read a million rows at a time: a row then holds a pointer per text instead of a QString.
// Equal texts share one handle, so two handles compare by address.
//
// Making one from a QString is explicit, as the text is then kept for good: convert outside
// input only when it is stored in such a row.
class InternedText
{
public:
    InternedText() noexcept = default;
    explicit InternedText(const QString& text);
    // For literals: ASCII or UTF-8.
    explicit InternedText(const char* utf8);
    // Stored UTF-8; a byte-order mark at the start is kept.
    static InternedText fromUtf8(const char* utf8, qsizetype size);

    InternedText& operator=(const QString& text) { return *this = InternedText(text); }
    InternedText& operator=(const char* utf8) { return *this = InternedText(utf8); }

    const QString& text() const noexcept { return m_text ? *m_text : emptyText(); }
    operator const QString&() const noexcept { return text(); }

    bool isEmpty() const noexcept { return m_text == nullptr; }
    qsizetype size() const noexcept { return text().size(); }

    friend bool operator==(InternedText a, InternedText b) noexcept { return a.m_text == b.m_text; }
    friend std::strong_ordering operator<=>(InternedText a, InternedText b) noexcept
    {
        if (a.m_text == b.m_text)
            return std::strong_ordering::equal;
        return a.text().compare(b.text()) <=> 0;
    }

    // Against plain texts and literals, as a QString would compare.
    template <class S>
    static constexpr bool isPlainText = std::same_as<S, QString> || std::same_as<S, QStringView>
        || std::same_as<S, QLatin1StringView> || std::is_convertible_v<const S&, const char16_t*>
        || std::is_convertible_v<const S&, const char*>;

    template <class S>
        requires isPlainText<S>
    friend bool operator==(const InternedText& a, const S& b)
    {
        return a.text() == b;
    }
    template <class S>
        requires isPlainText<S>
    friend std::strong_ordering operator<=>(const InternedText& a, const S& b)
    {
        return a.text().compare(b) <=> 0;
    }

private:
    explicit InternedText(const QString* text) noexcept : m_text(text) {}
    static const QString& emptyText() noexcept;

    const QString* m_text = nullptr; // null for the empty text
};

inline size_t qHash(const InternedText& text, size_t seed = 0) noexcept
{
    return qHash(text.text(), seed);
}

} // namespace qf
