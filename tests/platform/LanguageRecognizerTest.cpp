#include "platform/LanguageRecognizer.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// The tag up to its first "-": CLD2 names Traditional Chinese "zh-Hant".
QString baseLanguage(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}

TEST(LanguageRecognizerTest, RecognisesParagraphs)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"en", "Plan your week in minutes. Add tasks, set reminders and see everything that matters at a glance, so "
               "you can focus on the work that counts today."},
        {"de", "Plane deine Woche in wenigen Minuten. Füge Aufgaben hinzu, stelle Erinnerungen ein und sieh auf einen "
               "Blick alles, was heute wirklich zählt."},
        {"no", "Planlegg uken din på noen minutter. Legg til oppgaver, sett påminnelser og se alt som betyr noe med "
               "et blikk, slik at du kan fokusere på det som teller."},
        {"da", "Planlæg din uge på få minutter. Tilføj opgaver, indstil påmindelser og se alt, hvad der betyder "
               "noget, med ét blik, så du kan fokusere på det vigtige."},
        {"he", "תכננו את השבוע שלכם בדקות ספורות. הוסיפו משימות, הגדירו תזכורות וראו במבט אחד את כל מה שחשוב, כדי "
               "שתוכלו להתמקד בעבודה שבאמת חשובה היום."},
        {"zh", "幾分鐘內規劃您的一週。新增任務、設定提醒，一眼看到所有重要的事情，讓您專注於今天真正重要的工作。無論在家還是"
               "在辦公室，您的計劃都會自動同步到所有裝置上，隨時隨地都能查看與更新。"},
    };
    const Cld2LanguageRecognizer recognizer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::optional<LanguageHypothesis> guess = recognizer.dominantLanguage(QString::fromUtf8(c.text));
        ASSERT_TRUE(guess);
        EXPECT_EQ(baseLanguage(guess->language), QString::fromLatin1(c.language));
        EXPECT_GE(guess->probability, 0.8);
        EXPECT_LE(guess->probability, 1.0);
    }
}

TEST(LanguageRecognizerTest, HalfAndHalfIsNotSure)
{
    const Cld2LanguageRecognizer recognizer;
    const std::optional<LanguageHypothesis> guess = recognizer.dominantLanguage(QString::fromUtf8(
        "Keep every recipe you love in one place and cook with confidence. Behalte jedes Rezept, das du liebst, an "
        "einem Ort und koche mit Selbstvertrauen."));
    ASSERT_TRUE(guess);
    EXPECT_LT(guess->probability, 0.8);
}

TEST(LanguageRecognizerTest, NothingForTextItCannotPlace)
{
    const Cld2LanguageRecognizer recognizer;
    EXPECT_FALSE(recognizer.dominantLanguage(u"Photo editor"));
    EXPECT_FALSE(recognizer.dominantLanguage(u""));
    EXPECT_FALSE(recognizer.dominantLanguage(u"1234 5678 !!! ???"));
}

} // namespace
} // namespace qf
