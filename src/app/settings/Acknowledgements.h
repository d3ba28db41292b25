#pragma once

#include <QList>
#include <QString>

namespace qf {

// One published component the program is built on, acknowledged as its licence asks.
struct Acknowledgement
{
    // Its name, its web site's host in parentheses, a comma and its licence's name.
    QString line;
    // The copyright line, or the whole notice the licence asks to keep with every copy.
    QString notice;
    // Resource holding a notice longer than one line; empty when `notice` is it.
    QString noticeResource;
    // Resources of the full licence texts it asks to accompany the program.
    QStringList licenses;
};

// The components past the icon theme, in the order the sheet lists them.
const QList<Acknowledgement>& acknowledgements();

// The plain name of a licence text's resource, as "the GNU LGPL 3.0" for a sentence pointing
// back at a text shown before.
QString licenseName(const QString& resource);

inline constexpr char16_t kLgpl3Resource[] = u":/qf/licenses/LGPL-3.0.txt";
inline constexpr char16_t kGpl3Resource[] = u":/qf/licenses/GPL-3.0.txt";
inline constexpr char16_t kLgpl21Resource[] = u":/qf/licenses/LGPL-2.1.txt";
inline constexpr char16_t kApache2Resource[] = u":/qf/licenses/Apache-2.0.txt";

} // namespace qf
