#include "platform/LanguageRecognizer.h"

#include <QByteArray>

// The public header uses NULL and FILE without including what declares them.
#include <cstdio>
#include <cld2/public/compact_lang_det.h>

#include <climits>
#include <cstring>

namespace qf {

std::optional<LanguageHypothesis> Cld2LanguageRecognizer::dominantLanguage(QStringView text) const
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || utf8.size() > INT_MAX)
        return std::nullopt;
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    double scores[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    int validPrefixBytes = 0;
    // The extended call: the plain ones answer English for text they cannot place.
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), int(utf8.size()), true, nullptr, 0, languages,
                                            percents, scores, nullptr, &textBytes, &reliable, &validPrefixBytes);
    // On invalid UTF-8 the outputs are not filled in.
    if (validPrefixBytes != int(utf8.size()) || !reliable)
        return std::nullopt;
    const char* code = CLD2::LanguageCode(languages[0]);
    if (code == nullptr || *code == '\0' || std::strcmp(code, "un") == 0 || std::strcmp(code, "xxx") == 0
        || std::strncmp(code, "xx-", 3) == 0)
        return std::nullopt;
    QString language = QString::fromLatin1(code);
    if (language == QLatin1String("iw"))
        language = QStringLiteral("he");
    else if (language == QLatin1String("jw"))
        language = QStringLiteral("jv");
    return LanguageHypothesis{language, percents[0] / 100.0};
}

} // namespace qf
