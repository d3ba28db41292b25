#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qf {

// The language a text is most likely written in, and how sure the guess is (0 to 1).
struct LanguageHypothesis {
    QString language; // a BCP 47 language tag ("en", "zh-Hant")
    double probability = 0;

    friend bool operator==(const LanguageHypothesis&, const LanguageHypothesis&) = default;
};

// Recognises the language of a whole text, without hints. Implementations are safe to share
// between threads.
class LanguageRecognizer
{
public:
    virtual ~LanguageRecognizer() = default;

    // The single most likely language; nothing when the text can't be placed.
    virtual std::optional<LanguageHypothesis> dominantLanguage(QStringView text) const = 0;
};

// The recogniser over CLD2. Its probability is the share of the text in the top language, given
// only when CLD2 calls the result reliable: a text half in one language and half in another
// stays near 0.5. Hebrew reads "he" and Javanese "jv", not CLD2's old codes.
class Cld2LanguageRecognizer final : public LanguageRecognizer
{
public:
    std::optional<LanguageHypothesis> dominantLanguage(QStringView text) const override;
};

} // namespace qf
