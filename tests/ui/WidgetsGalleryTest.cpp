/*
 * Builds one page of cards with the dashboard's widgets and saves pictures of it in light and dark
 * at two widths, with the info popover drawn in. Helper functions assemble the cards: one puts a
 * header above any content, another sets a donut beside its legend. A donut and its legend rows
 * are given the same HoverKey, which ties a highlighted slice to its row. The test sizes and shows
 * the page, waits for the highlight to ease in, opens the popover, and then composes both windows
 * into one image.
 */
#include "insight/CompactText.h"
#include "insight/TerritoryFlag.h"
#include "support/Screenshot.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// The code is put in capitals before the lookup. The result holds whole code points, and fromUcs4
// splits those above U+FFFF into surrogate pairs, so a flag of two regional indicators becomes
// four QChars.
QString flagText(const QString& code)
{
    const std::vector<char32_t> symbols = territoryFlag(code.toUpper());
    return QString::fromUcs4(symbols.data(), qsizetype(symbols.size()));
}

// A small filled circle used as a legend mark. Its colour is resolved at each paint, so after a
// change of appearance a repaint is enough.
class Dot : public QWidget
{
public:
    explicit Dot(ColorRef color) : m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen would draw its line partly outside the 8 × 8 rectangle, where the widget cuts it
        // off.
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve());
        p.drawEllipse(rect());
    }

private:
    ColorRef m_color;
};

// A card holding a section header above its content.
QWidget* sectionCard(const SectionHeader& header, QWidget* content)
{
    auto* card = new Card(12);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The row belongs to no widget yet. Adding it to the column below is what gives the header's
    // widgets their parent.
    header.addTo(row);
    // A header with an info button already brings a spacer of its own. Without one, this stretch
    // keeps the icon and title together at the left.
    if (!header.info)
        row->addStretch(1);
    column->addLayout(row);
    column->addWidget(content);
    card->setContent(holder);
    return card;
}

// Sets the donut on the left with its legend beside it. The caller must have built the donut with
// the same HoverKey as is passed here, or hovering a slice would leave the rows untouched.
QWidget* donutWithLegend(Donut* donut, const std::vector<DonutSlice>& slices, HoverKey* hovered,
                         const std::function<QWidget*(const DonutSlice&)>& leading)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(donut, 0, Qt::AlignVCenter);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(6);
    // Each row shows its slice as a share of this sum: for 1480, 730 and 41 it is 2251, so the
    // first row stands for about 66%. With only zero slices the sum is 0 and is passed on as such.
    double total = 0;
    for (const DonutSlice& s : slices)
        total += s.value;
    // Equal stretches above and below keep the rows centred against the donut, however few there
    // are.
    legend->addStretch(1);
    for (const DonutSlice& s : slices)
        legend->addWidget(new DonutLegendRow(shareLegendLabel(s, total, leading), s.key, hovered));
    legend->addStretch(1);
    row->addLayout(legend, 1);
    return holder;
}

// The page that is photographed. Its two HoverKeys are members because the donuts and legend rows
// built in the constructor keep working with them afterwards.
class WidgetsGallery : public QWidget
{
public:
    WidgetsGallery()
    {
        auto* page = new QVBoxLayout(this);
        page->setContentsMargins(20, 20, 20, 20);
        auto* grid = new AdaptiveGridLayout;
        // At a page width of 480 the margins leave 440, too little for two columns of 340, so the
        // cards stack. At 1200 several stand side by side.
        grid->setMinimumColumnWidth(340);
        grid->setTopAligned(true);
        page->addLayout(grid);

        // Sources, with a hovered slice: its legend row stays, the others fade.
        const std::vector<DonutSlice> sources{{"App Store search", 1480, sourceColor("App Store search")},
                                              {"Web referrer", 730, sourceColor("Web referrer")},
                                              {"App referrer", 41, sourceColor("App referrer")}};
        // The key has to equal the text of one of the slices above, since the text is what
        // identifies a slice.
        m_hovered.setKey(QStringLiteral("Web referrer"));
        // 2251 is the sum of the three slices, worked out by hand, as is the text in the next
        // line. Both must be changed along with the values.
        auto* sourceDonut = new Donut(sources, 84, &m_hovered, compactNumber(2251, false, kUS),
                                      QStringLiteral("2,251 first-time downloads"),
                                      QStringLiteral("Downloads by source"), {});
        const SectionHeader sourcesHeader =
            sectionHeader(Symbol::magnifyingGlass, QStringLiteral("Downloads by source"),
                          QStringLiteral("First-time downloads in the period, by where the buyer found the app. "
                                         "Sources with no downloads are left out."));
        // Only this header is given an explanation, so it has the page's only info button. The
        // pointer is kept for the test to open; the button itself goes to the card.
        m_info = sourcesHeader.info;
        grid->addWidget(sectionCard(sourcesHeader, donutWithLegend(sourceDonut, sources, &m_hovered, [](const DonutSlice& s) {
                                        return new SymbolIcon(sourceIcon(s.key), 14, s.color);
                                    })));

        // Countries at the small size, flags as lead marks.
        const std::vector<DonutSlice> countries{{"United States", 912, chartPalette()[0]},
                                                {"Japan", 3, chartPalette()[1]},
                                                {"Other", 120, otherSliceColor()}};
        // "Other" has no entry, as it stands for no single country, and so gets a dot below in
        // place of a flag.
        const QHash<QString, QString> codes{{"United States", "us"}, {"Japan", "jp"}};
        // Nothing here gives m_still a key, so this card and the next show no highlight. 1035 is
        // again the sum of the slices, 912 + 3 + 120, and Japan's part of it is about 0.3%.
        auto* countryDonut = new Donut(countries, 56, &m_still, compactNumber(1035, false, kUS),
                                       QStringLiteral("1,035 first-time downloads"),
                                       QStringLiteral("Downloads by country"), {});
        grid->addWidget(sectionCard(sectionHeader(Symbol::globe, QStringLiteral("Downloads by country")),
                                    donutWithLegend(countryDonut, countries, &m_still, [codes](const DonutSlice& s) -> QWidget* {
                                        if (!codes.contains(s.key))
                                            return new Dot(s.color);
                                        auto* flag = new QLabel(flagText(codes.value(s.key)));
                                        flag->setFont(Fonts::text());
                                        return flag;
                                    })));

        // Nothing to split: the plain ring.
        const std::vector<DonutSlice> none{{"Subscriptions", 0, chartPalette()[0]}, {"One-time purchases", 0, chartPalette()[1]}};
        auto* emptyDonut = new Donut(none, 84, &m_still, compactMoney("USD", 0, kUS).text, QStringLiteral("$0.00"),
                                     QStringLiteral("Proceeds by channel"), {});
        grid->addWidget(sectionCard(sectionHeader(Symbol::handCoins, QStringLiteral("Proceeds by channel")),
                                    donutWithLegend(emptyDonut, none, &m_still, [](const DonutSlice& s) { return new Dot(s.color); })));

        // Change badges as a figure shows them.
        auto* badges = new QWidget;
        auto* badgeGrid = new QVBoxLayout(badges);
        badgeGrid->setContentsMargins(0, 0, 0, 0);
        badgeGrid->setSpacing(8);
        // One example of each outcome: a rise of 24% that is good, a fall of 20% that is bad, the
        // same fall where lower is better, and a first value after zero, which has no percentage.
        const ChangeBadge examples[] = {
            moneyChangeBadge(QStringLiteral("New proceeds"), false, QStringLiteral("USD"), 1234, 1530, kUS),
            changeBadge(QStringLiteral("New"), false, [](double v) { return compactNumber(v, false, kUS); }, 100, 80, kUS),
            changeBadge(QStringLiteral("New"), true, [](double v) { return compactNumber(v, false, kUS); }, 100, 80, kUS),
            changeBadge(QStringLiteral("New downloads"), false, [](double v) { return compactNumber(v, false, kUS); }, 0, 12, kUS),
        };
        // Belongs to the examples by position: each entry is the new value of its change, 1530,
        // 80, 80 and 12. Both arrays and the loop's bound of 4 have to change together.
        const QString figures[] = {compactMoney("USD", 1530, kUS).text, QStringLiteral("80"), QStringLiteral("80"),
                                   QStringLiteral("12")};
        for (int i = 0; i < 4; ++i) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* figure = new PlainLabel(figures[i], FontRole::figure);
            // The figure's font is larger than the badge's. Aligning the baselines makes them read
            // as one line of text, where centring would let the small text float.
            line->addWidget(figure, 0, Qt::AlignBaseline);
            const ChangeBadgeViews views = changeBadgeViews(examples[i]);
            // Either view may be null: the last example starts from zero, so it has no old value
            // to show.
            if (views.badge)
                line->addWidget(views.badge, 0, Qt::AlignBaseline);
            if (views.from)
                line->addWidget(views.from, 0, Qt::AlignBaseline);
            line->addStretch(1);
            badgeGrid->addLayout(line);
        }
        grid->addWidget(sectionCard(sectionHeader(Symbol::chartLineUp, QStringLiteral("Changes")), badges));

        // Flags of a few territories, then what a code that names none shows.
        auto* flags = new QWidget;
        auto* flagRow = new QHBoxLayout(flags);
        flagRow->setContentsMargins(0, 0, 0, 0);
        flagRow->setSpacing(10);
        for (const char* code : {"us", "de", "fr", "jp", "br", "gb", "in", "kr"}) {
            auto* flag = new QLabel(flagText(QString::fromLatin1(code)));
            QFont f = Fonts::text();
            f.setPixelSize(22);
            flag->setFont(f);
            flag->setToolTip(QString::fromLatin1(code).toUpper());
            flagRow->addWidget(flag);
        }
        flagRow->addStretch(1);
        grid->addWidget(sectionCard(sectionHeader(Symbol::flag, QStringLiteral("Territory flags")), flags));

        // Made without sectionCard, because the empty state carries its own icon and title.
        auto* empty = new Card(12);
        empty->setContent(new EmptyState(QStringLiteral("No releases yet"), Symbol::rocket,
                                         QStringLiteral("Each version you release shows here with what changed after it went live.")));
        grid->addWidget(empty);
    }

    // Not null once the constructor has run, because the sources header was given an explanation.
    InfoButton* info() const { return m_info; }

protected:
    // The background is looked up at each paint, so the page follows the appearance in force at
    // that moment.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::background());
    }

private:
    HoverKey m_hovered;
    HoverKey m_still;
    InfoButton* m_info = nullptr;
};

TEST(WidgetsGalleryTest, DashboardWidgetsInLightAndDark)
{
    // A failed ASSERT in here returns from the lambda, not from the test, and skips the widths
    // still to come in that call.
    test::inLightAndDark([](const QString& appearance) {
        for (const int width : {480, 1200}) {
            // A new page for each width, so no hover or popover state carries over from the last
            // picture.
            WidgetsGallery gallery;
            test::fitToWidth(gallery, width);
            gallery.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
            QTest::qWait(200); // the highlight eases in
            // Fitted a second time because, once shown, polished fonts and activated layouts may
            // ask for another height than before.
            test::fitToWidth(gallery, width);

            // The popover is a window of its own; draw it where it hangs.
            gallery.info()->setShown(true);
            // Fetched after opening and checked before use, since the grab below needs a popover
            // that is really on screen.
            QWidget* popover = gallery.info()->popover();
            ASSERT_TRUE(popover && popover->isVisible());
            // The popover may hang past the window's edge, as it does on screen.
            const QRect window(gallery.mapToGlobal(QPoint(0, 0)), gallery.size());
            // With the window at x = 100 and 480 wide, and a popover at x = 400 and 328 wide, the
            // union runs from 100 to 728. Subtracting its corner puts the popover at 300 in the
            // picture, and keeps one that hangs out to the left at a position of at least 0.
            const QRect all = window.united(popover->geometry());
            QPixmap shot(all.size());
            // A new QPixmap holds undefined pixels, so it must be filled before anything is drawn.
            shot.fill(QColor(128, 128, 128)); // the desktop around the window
            {
                // The inner block ends the painter before the pixmap is handed to the label; a
                // pixmap should not be copied while it is being painted.
                QPainter p(&shot);
                p.drawPixmap(window.topLeft() - all.topLeft(), gallery.grab());
                p.drawPixmap(popover->pos() - all.topLeft(), popover->grab());
            }
            gallery.info()->setShown(false);
            // saveScreenshot takes a widget, so the finished picture is put in a label of exactly
            // its size.
            QLabel composed;
            composed.setPixmap(shot);
            composed.resize(shot.size());
            // Appearance and width are part of the name, so the pictures do not overwrite one
            // another.
            const QString path =
                test::saveScreenshot(composed, QStringLiteral("widgets-%1-%2").arg(appearance).arg(width));
            // Only the file's existence is checked. How the widgets look is left to whoever opens
            // the pictures.
            EXPECT_TRUE(QFile::exists(path));
        }
    });
}

} // namespace
} // namespace qf
