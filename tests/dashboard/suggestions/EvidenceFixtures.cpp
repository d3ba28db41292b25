/*
 * Supplies the sample evidence and the helpers that the tests of single evidence views share. The
 * data functions return fresh values, so a test may change its copy without touching another's.
 * The accessibility and tooltip helpers turn what Qt would present into plain values to compare.
 * shootEvidence builds a view once for each appearance and width, lets the caller act on it, and
 * saves a picture. Several tests expect the exact figures, names and order found here, so a change
 * to a value has to be followed there.
 */
#include "EvidenceFixtures.h"

#include "support/Screenshot.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QFile>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qf::test {

// Stores what it is given and works nothing out: repeated, doubled and junk are not derived from
// the text, so a caller has to keep them in step with it.
Brain::SearchField field(const QString& text, int limit, QStringList repeated, QStringList doubled, qint64 junk)
{
    Brain::SearchField f;
    f.limit = limit;
    f.text = text;
    f.repeated = std::move(repeated);
    f.doubled = std::move(doubled);
    f.junk = junk;
    return f;
}

// The field is filled with 100 - 7 * gain letters: a gain of 3 gives 79 letters and leaves 21
// free, exactly three words of 7. A gain of 0 fills the field. 14 is the highest that works,
// leaving 98 free; 15 would ask for a negative length.
Brain::SearchLanguage languageWithGain(const QString& locale, int gain)
{
    Brain::SearchLanguage language;
    language.locale = locale;
    language.name = locale;
    language.downloads = 10;
    language.perWord = 7;
    // 7 free characters per word, and never a whole word more.
    language.keywords = field(QString(100 - 7 * gain, QLatin1Char('a')));
    return language;
}

// Each row brings its own mix of cases. English has a word repeated from the subtitle, one written
// twice, and junk; Japanese has no country and short words; German and Portuguese have no
// subtitle, while French has one that is empty. Downloads include 0 and 1 for the special
// wordings.
QList<Brain::SearchLanguage> sevenLanguages()
{
    QList<Brain::SearchLanguage> list;
    auto add = [&](const QString& locale, const QString& name, std::optional<QString> country, qint64 downloads,
                   std::optional<Brain::SearchField> subtitle, Brain::SearchField keywords, double perWord) {
        Brain::SearchLanguage l;
        l.locale = locale;
        l.name = name;
        l.country = std::move(country);
        l.downloads = downloads;
        l.subtitle = std::move(subtitle);
        l.keywords = std::move(keywords);
        l.perWord = perWord;
        list.append(l);
    };
    add(QStringLiteral("en-US"), QStringLiteral("English (U.S.)"), QStringLiteral("United States"), 12840,
        field(QStringLiteral("Split bills fast"), 30),
        field(QStringLiteral("tip,split,bill,calculator,restaurant,dinner,tip"), 100, {QStringLiteral("split")},
              {QStringLiteral("tip")}, 2),
        8.1);
    add(QStringLiteral("ja"), QStringLiteral("Japanese"), std::nullopt, 1234, field(QStringLiteral("割り勘"), 30),
        field(QStringLiteral("割り勘,チップ,計算,レストラン"), 100), 3.5);
    add(QStringLiteral("de-DE"), QStringLiteral("German"), QStringLiteral("Germany"), 860, std::nullopt,
        field(QStringLiteral("trinkgeld,rechnung,teilen"), 100), 9.0);
    // Present but empty, which is not the same as the missing subtitle of German: here both fields
    // exist with their whole limit free.
    add(QStringLiteral("fr-FR"), QStringLiteral("French"), QStringLiteral("France"), 1, field(QString(), 30),
        field(QString(), 100), 7);
    add(QStringLiteral("es-MX"), QStringLiteral("Spanish (Mexico)"), QStringLiteral("Mexico"), 0,
        field(QStringLiteral("Divide la cuenta"), 30),
        field(QStringLiteral("propina,cuenta,dividir,restaurante,calculadora,amigos,cena,grupo,pagar,gastos,viaje"),
              100, {QStringLiteral("cuenta")}),
        8.2);
    add(QStringLiteral("it"), QStringLiteral("Italian"), QStringLiteral("Italy"), 40,
        field(QStringLiteral("Dividi il conto tra amici"), 30),
        field(QStringLiteral("mancia,conto,dividere,ristorante,calcolatrice,amici,cena,gruppo,pagare,spese,viaggio"),
              100),
        8.0);
    add(QStringLiteral("pt-BR"), QStringLiteral("Portuguese (Brazil)"), QStringLiteral("Brazil"), 12, std::nullopt,
        field(QStringLiteral("gorjeta,conta,dividir,restaurante,calculadora,amigos,jantar,grupo,pagar,despesas,viagem"),
              100, {}, {}, 1),
        9.5);
    return list;
}

Brain::Comparison threeMetrics()
{
    Brain::Comparison c;
    c.beforeLabel = QStringLiteral("4 weeks before");
    c.afterLabel = QStringLiteral("Last 4 weeks");
    auto number = [](double v) { return QString::number(v, 'f', 0); };
    // Takes a fraction, so 0.031 is shown as 3.1%.
    auto percent = [](double v) { return QString::number(v * 100, 'f', 1) + QLatin1Char('%'); };
    // Tests address these rows by position, as metric0, metric1 and so on, and expect the figures
    // 1840 and 2310 in the first.
    c.metrics = {
        {QStringLiteral("Search impressions"), 1840, 2310, number, true},
        {QStringLiteral("Refund rate"), 0.031, 0.042, percent, false},
        {QStringLiteral("Downloads"), 412, 412, number, true},
    };
    return c;
}

// The two Spanish stores name each other as twin, one with three words of its own and one with
// none. Downloads of 1234, 1 and 0 bring out the thousands separator, the singular and the text
// for no downloads.
QList<Brain::KeywordOverlap> twoOverlaps()
{
    auto store = [](const QString& name, qint64 downloads, const QString& twin, QStringList shared, QStringList own) {
        Brain::KeywordOverlap::Store s;
        s.name = name;
        s.downloads = downloads;
        s.twin = twin;
        s.shared = std::move(shared);
        s.own = std::move(own);
        s.locale = name.left(2);
        return s;
    };
    Brain::KeywordOverlap spanish{QStringLiteral("Spanish"),
                                  {store(QStringLiteral("Spanish (Mexico)"), 1234, QStringLiteral("Spanish (Spain)"),
                                         {QStringLiteral("propina"), QStringLiteral("cuenta")},
                                         {QStringLiteral("cena"), QStringLiteral("amigos"), QStringLiteral("viaje")}),
                                   store(QStringLiteral("Spanish (Spain)"), 1, QStringLiteral("Spanish (Mexico)"),
                                         {QStringLiteral("propina"), QStringLiteral("cuenta")}, {})}};
    Brain::KeywordOverlap english{QStringLiteral("English"),
                                  {store(QStringLiteral("English (U.K.)"), 0, QStringLiteral("English (U.S.)"),
                                         {QStringLiteral("tip"), QStringLiteral("split"), QStringLiteral("bill"),
                                          QStringLiteral("calculator")},
                                         {QStringLiteral("pub")})}};
    return {spanish, english};
}

Brain::ListingChange wrappingChange()
{
    Brain::ListingChange change;
    change.version = QStringLiteral("2.1");
    change.previous = QStringLiteral("2.0");
    change.comparison.beforeLabel = QStringLiteral("Before 2.1");
    change.comparison.afterLabel = QStringLiteral("Since 2.1");
    change.comparison.metrics = {
        {QStringLiteral("Search impressions a day"), 320, 210, [](double v) { return QString::number(v, 'f', 0); },
         true},
    };
    change.languages = {
        {QStringLiteral("English (U.S.) keywords, 2.0 \u2192 2.1"), QStringLiteral("English (U.S.)"),
         {QStringLiteral("bill splitter"), QStringLiteral("restaurant"), QStringLiteral("gratuity calculator"),
          QStringLiteral("dinner")},
         {QStringLiteral("tip"), QStringLiteral("split check"), QStringLiteral("group expenses"),
          QStringLiteral("travel"), QStringLiteral("roommates"), QStringLiteral("cafe")},
         QStringLiteral("en-US")},
        {QStringLiteral("German keywords, 2.0 \u2192 2.1"), QStringLiteral("German"), {},
         {QStringLiteral("trinkgeld"), QStringLiteral("rechnung teilen")}, QStringLiteral("de-DE")},
    };
    return change;
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Returns -1 when the widget has no accessible interface, so a test that expects 0 children fails
// then instead of passing by accident.
int accessibleChildCount(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->childCount() : -1;
}

// Calls make anew for each picture, so it must return a new widget every time; the page owns that
// widget and deletes it at the end of the round. Prepare runs once the window is exposed, so that
// clicks reach a visible view.
void shootEvidence(const QString& name, const std::function<QWidget*(QWidget*)>& make,
                   const std::function<void(QWidget*)>& prepare)
{
    inLightAndDark([&](const QString& appearance) {
        for (const int width : {460, 1000}) {
            auto page = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(page.get());
            column->setContentsMargins(16, 16, 16, 16);
            QWidget* view = make(page.get());
            column->addWidget(view);
            column->addStretch(1);
            fitToWidth(*page, width);
            page->show();
            // Leaves just this lambda call on failure: the remaining widths of this appearance are
            // skipped, but the test itself goes on.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            if (prepare)
                prepare(view);
            // Prepare may have changed the height, for instance by unfolding a list, so the page
            // is fitted again, and the short wait lets pending layout and paint events run before
            // the picture.
            fitToWidth(*page, width);
            QTest::qWait(10);
            // A view that cannot shrink to the width would widen the page.
            EXPECT_EQ(page->width(), width) << name.toStdString();
            // Name and appearance are filled in together, so a percent sign in the name is not
            // taken for a placeholder; the width follows.
            const QString path = saveScreenshot(*page, QStringLiteral("%1-%2-%3").arg(name, appearance).arg(width));
            EXPECT_TRUE(QFile::exists(path));
        }
    });
}

// Reads the text as HTML and drops the markup: an unescaped <b>x</b> comes back as x, an escaped
// one as <b>x</b>.
QString shownToolTip(const QString& toolTip)
{
    QTextDocument doc;
    doc.setHtml(toolTip);
    return doc.toPlainText();
}

} // namespace qf::test
