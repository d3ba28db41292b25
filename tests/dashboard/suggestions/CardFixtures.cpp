/*
 * Builds suggestion values with fixed literal content, so that tests of whole cards have a
 * well-filled example to draw. The helpers in the unnamed namespace each make one kind of
 * evidence, fullEvidenceSuggestion puts them together with texts written in place, and
 * addFullFinding repeats that for a run of indices and stores the result in a Derived. Nothing
 * here reads a clock, a file or random numbers, so equal arguments give equal content.
 */
#include "CardFixtures.h"

namespace qf::test {

namespace {

// The row order matters: a row's position is the index from which tenLanguages derives its
// downloads and keywords. Both columns are read as Latin-1, so a name with characters beyond that
// range would come out garbled.
const char* const kLocales[][2] = {
    {"en-US", "English (U.S.)"}, {"de-DE", "German"},   {"fr-FR", "French"},  {"ja", "Japanese"},
    {"es-MX", "Spanish (Mexico)"}, {"it", "Italian"},   {"pt-BR", "Portuguese (Brazil)"}, {"nl-NL", "Dutch"},
    {"sv", "Swedish"},             {"ko", "Korean"},
};

// Language n gets 6 + n % 5 words, so the lengths run from 6 to 10 and then start again: language
// 4 has word4x0 to word4x9, language 5 has six words. The language number inside each word keeps
// two languages from sharing one. With one-digit languages the longest text is ten words of 7
// characters and nine commas, 79 in all, which stays under the limit of 100.
Brain::SearchField keywordField(int language)
{
    Brain::SearchField field;
    field.limit = 100;
    QStringList words;
    for (int i = 0; i < 6 + language % 5; ++i)
        words.append(QStringLiteral("word%1x%2").arg(language).arg(i));
    field.text = words.join(u',');
    // Of the ten languages, 0, 3, 6 and 9 report their first word as repeated and the others
    // report none, so one list shows both states.
    if (language % 3 == 0)
        field.repeated = {words.first()};
    return field;
}

QList<Brain::SearchLanguage> tenLanguages()
{
    QList<Brain::SearchLanguage> languages;
    int i = 0;
    for (const auto& [locale, name] : kLocales) {
        Brain::SearchLanguage language;
        language.locale = QString::fromLatin1(locale);
        language.name = QString::fromLatin1(name);
        // Integer division makes the counts fall down the list: 9000, 4500, 3000 and so on to 900
        // for the tenth. The seventh is 1285, the remainder being dropped.
        language.downloads = 9000 / (i + 1);
        language.keywords = keywordField(i);
        Brain::SearchField subtitle;
        subtitle.limit = 30;
        subtitle.text = QStringLiteral("Split bills with friends");
        language.subtitle = subtitle;
        language.perWord = 7.5;
        languages.append(language);
        ++i;
    }
    return languages;
}

Brain::Comparison beforeAndAfter()
{
    Brain::Comparison comparison;
    comparison.beforeLabel = QStringLiteral("4 weeks before");
    comparison.afterLabel = QStringLiteral("Last 4 weeks");
    // Captures nothing, so the metrics can keep and call it after this function has returned.
    const auto whole = [](double v) { return QString::number(v, 'f', 0); };
    // Higher is better for both rows, and one rises while the other falls, so a gain and a loss
    // stand side by side.
    comparison.metrics = {
        {QStringLiteral("Search impressions"), 1840, 2310, whole, true},
        {QStringLiteral("Downloads"), 412, 388, whole, true},
    };
    return comparison;
}

Brain::ListingChange keywordChange()
{
    Brain::ListingChange change;
    change.version = QStringLiteral("2.1");
    change.previous = QStringLiteral("2.0");
    change.comparison = beforeAndAfter();
    change.languages = {
        {QStringLiteral("English (U.S.) keywords, 2.0 \u2192 2.1"), QStringLiteral("English (U.S.)"),
         {QStringLiteral("bill splitter"), QStringLiteral("restaurant"), QStringLiteral("dinner")},
         {QStringLiteral("split check"), QStringLiteral("group expenses"), QStringLiteral("travel")},
         QStringLiteral("en-US")},
    };
    return change;
}

QList<Brain::KeywordOverlap> sharedKeywords()
{
    Brain::KeywordOverlap::Store mexico;
    mexico.name = QStringLiteral("Spanish (Mexico)");
    mexico.downloads = 1234;
    mexico.twin = QStringLiteral("Spanish (Spain)");
    // Two shared words and two of its own make this store half a copy of its twin.
    mexico.shared = {QStringLiteral("propina"), QStringLiteral("cuenta")};
    mexico.own = {QStringLiteral("cena"), QStringLiteral("amigos")};
    mexico.locale = QStringLiteral("es-MX");
    return {Brain::KeywordOverlap{QStringLiteral("Spanish"), {mexico}}};
}

Brain::Options fourOptions()
{
    Brain::Options options;
    options.number = QStringLiteral("2,480");
    options.caption = QStringLiteral("people used the app last month without paying");
    // Just the first entry fills the optional last text; the others leave it out, so both forms
    // are present.
    options.options = {
        {QStringLiteral("subscription"), QStringLiteral("Subscription"),
         QStringLiteral("Fits when the app keeps getting new content."),
         QStringLiteral("Offer a yearly plan with a week's trial")},
        {QStringLiteral("free"), QStringLiteral("Stay free"), QStringLiteral("Fits when reach matters most."),
         std::nullopt},
        {QStringLiteral("unlock"), QStringLiteral("One-time unlock"), QStringLiteral("Fits a tool used every week."),
         std::nullopt},
    };
    return options;
}

} // namespace

Suggestion fullEvidenceSuggestion(int index)
{
    using A = Brain::AssetState;
    Suggestion s;
    // The kind wraps after six, so index 7 has the same kind as index 1. A negative index would
    // give a negative remainder, hence callers count from 0.
    s.kind = Suggestion::Kind(index % 6);
    // The key uses the index as it is and the title adds one: index 0 gives listing.rule0 and a
    // title ending in (1).
    s.key = QStringLiteral("listing.rule%1").arg(index);
    s.title = QStringLiteral("Search words that bring nobody could make way for better ones (%1)").arg(index + 1);
    s.detail = QStringLiteral("Four of the words in your keyword field brought no search impressions in 90 days, "
                              "while the field has room the rules count as free.");
    s.next = QStringLiteral("Replace the quiet words in the next version.");
    s.search = tenLanguages();
    s.change = keywordChange();
    s.markets = QList<Brain::Market>{
        {QStringLiteral("United States"), 9120, 0.62, QStringLiteral("English"), true, QStringLiteral("US")},
        {QStringLiteral("Japan"), 2410, 0.16, QStringLiteral("Japanese"), false, QStringLiteral("JP")},
        {QStringLiteral("Germany"), 1380, 0.09, QStringLiteral("German"), true, QStringLiteral("DE")},
    };
    s.reviews = QList<Brain::ReviewLine>{
        {2, QStringLiteral("Totals are wrong since the update"),
         QStringLiteral("Since the last update the total is wrong whenever someone pays a different tip."),
         QStringLiteral("Germany"), QStringLiteral("2025-04-07")},
        {5, QStringLiteral("Does one thing well"), QStringLiteral("Quick and simple."), QStringLiteral("United States"),
         QStringLiteral("2025-04-02")},
    };
    s.overlaps = sharedKeywords();
    s.ratingGap = Brain::RatingGap{2000, 1, 4.0};
    // Between them the two rows use all three states an asset is given here: owned, borrowed and
    // missing.
    s.stores = QList<Brain::StoreAssets>{
        {QStringLiteral("English (U.S.)"), 12840, A::owned(), A::owned(), A::owned()},
        {QStringLiteral("German"), 860, A::borrowedFrom(QStringLiteral("English (U.S.)"), false), A::missing(),
         A::missing()},
    };
    s.facts = QList<Brain::Fact>{{QStringLiteral("Price"), QStringLiteral("$2.99 in 175 countries"), true},
                                 {QStringLiteral("Refund rate"), QStringLiteral("4.2 % in the last 4 weeks"), false}};
    s.options = fourOptions();
    // The same figures as inside s.change, so a search for a metric's text in the whole card can
    // match twice.
    s.comparison = beforeAndAfter();
    s.steps = QStringList{QStringLiteral("Open App Store Connect and choose the app."),
                          QStringLiteral("In the version in preparation, replace the quiet words in the keyword "
                                         "field with words people search for."),
                          QStringLiteral("Submit the version for review.")};
    s.alternative = QStringLiteral("Or put the free room into the subtitle, which search reads as well.");
    return s;
}

// Indices start at 0 on each call, so two apps filled this way carry the same rule keys. Existing
// entries stay, and a count of 0 still appends a finding with no suggestions to both lists.
void addFullFinding(Derived& d, const QString& appleID, int count)
{
    Finding finding{appleID, {}};
    for (int i = 0; i < count; ++i)
        finding.suggestions.append(fullEvidenceSuggestion(i));
    d.findings.append(finding);
    d.detected.append(finding);
}

} // namespace qf::test
