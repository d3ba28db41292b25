#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/nextversion/ReleaseNoteEditor.h"
#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/release/SummaryTab.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"
#include "demo/DemoData.h"
#include "overview/OverviewView.h"
#include "store/ReportEntities.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace qf {
namespace {

const QString kDash = QStringLiteral("\u2013");

// The two ways every screen says that money leaves out sales without a rate.
const QRegularExpression kNote(QStringLiteral("leaves out [A-Z]{3}(, [A-Z]{3})*"));
const QRegularExpression kLine(QStringLiteral("Leaves out sales in [A-Z]{3}(, [A-Z]{3})*: no exchange rate"));

bool isNote(const QString& text)
{
    return QRegularExpression(QStringLiteral("^(") + kNote.pattern() + u'|' + kLine.pattern() + QStringLiteral(")$"))
        .match(text)
        .hasMatch();
}

// Every text a page shows or tells: labels, tooltips, accessible names, information buttons.
QStringList shownTexts(const QWidget* page)
{
    QStringList texts;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        if (const auto* info = qobject_cast<const InfoButton*>(widget))
            texts.append(info->explanation());
        texts.append(widget->toolTip());
        texts.append(widget->accessibleName());
    }
    texts.removeAll(QString());
    return texts;
}

// The texts that speak of the missing currency in any words but the two forms.
QStringList strayWordings(const QStringList& texts, const QString& code)
{
    QStringList stray;
    for (const QString& text : texts) {
        QString rest = text;
        rest.remove(kLine);
        rest.remove(kNote);
        if (rest.contains(code) || text.contains(QStringLiteral("not converted yet:")) ||
            text.contains(QStringLiteral("exchange rate yet")) || text.contains(QStringLiteral("no exchange rate for")))
            stray.append(text);
    }
    return stray;
}

// One money figure as a page shows it, with the note beside or under it.
struct Figure
{
    QString screen;
    QString title;
    QString figure;
    QString note;
};

QString labelText(const QWidget* within, const QString& name)
{
    const auto* label = within->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

void print(const QList<Figure>& figures)
{
    for (const Figure& f : figures)
        std::cout << "| " << f.screen.toStdString() << " | " << f.title.toStdString() << " | "
                  << f.figure.toStdString() << " | " << f.note.toStdString() << " |\n";
}

// A figure is an amount or a pair of them, or "–" where nothing converted; its note is one of the
// two forms or none.
void expectWellFormed(const QList<Figure>& figures)
{
    const QRegularExpression money(QStringLiteral("^(-?\\$[0-9,]+(\\.[0-9]+)?|\u2013)( \u2192 (-?\\$[0-9,]+(\\.[0-9]+)?|\u2013))?$"));
    for (const Figure& f : figures) {
        SCOPED_TRACE((f.screen + QStringLiteral(" › ") + f.title).toStdString());
        EXPECT_TRUE(money.match(f.figure).hasMatch()) << f.figure.toStdString();
        EXPECT_TRUE(f.note.isEmpty() || isNote(f.note)) << f.note.toStdString();
    }
}

// The release cards of a tab: the figure and its note, or "–" and why.
QList<Figure> cardFigures(const QWidget* tab, const QString& screen)
{
    QList<Figure> figures;
    for (const QWidget* card : tab->findChildren<QWidget*>(QStringLiteral("releaseCard"))) {
        const QString title = card->accessibleName();
        if (!title.contains(QStringLiteral("roceeds")) && !title.startsWith(QStringLiteral("Revenue")))
            continue;
        const QString value = labelText(card, QStringLiteral("releaseCardValue"));
        const QString reason = labelText(card, QStringLiteral("releaseCardReason"));
        const QString note = value == kDash ? reason : labelText(card, QStringLiteral("releaseCardNote"));
        // "–" with a reason that is no money note: no money to speak of (no downloads, data start).
        if (value == kDash && !reason.contains(QStringLiteral("exchange rate")))
            continue;
        figures.append({screen, title, value, note});
    }
    return figures;
}


// The demo account without its exchange rates for EUR: every sale in euros finds no rate, beside
// the dollar sales that convert.
class MissingRateScreenshotTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
        generateDemoData(*context);
        for (const auto& rate : context->fetch<FXRate>()) {
            if (rate->base == QLatin1String("EUR") || rate->quote == QLatin1String("EUR"))
                context->remove(rate);
        }
        context->save();
        d = test::demoDerived(*context);
        publish(d);
    }

    QList<ReleaseEvent> eventsOf(const QString& appleID) const
    {
        QList<ReleaseEvent> events;
        for (const ReleaseEvent& event : d.events) {
            if (event.appleID == appleID)
                events.append(event);
        }
        return events;
    }

    // The strip over the tab, 24 apart, as the dashboard stacks them.
    QWidget* underTheStrip(const ReleaseEvent& event, QWidget* tab)
    {
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(24);
        stack->addWidget(releaseStrip(state(), event.appleID, eventsOf(event.appleID), event.id));
        stack->addWidget(tab);
        return column;
    }

    void shoot(const std::function<QWidget*()>& make, const QString& name)
    {
        // The detail area of the smallest main window, and of a large one.
        test::shootPage(make, name, {640, 1400});
    }

    Derived d;
};

TEST_F(MissingRateScreenshotTest, LifetimeTabs)
{
    int leavingOut = 0;
    for (const DemoApp& app : demoApps()) {
        const auto lifetime = d.lifetime.constFind(app.appleID);
        if (lifetime == d.lifetime.cend() || !lifetime->unconverted.contains(QStringLiteral("EUR")))
            continue;
        ++leavingOut;
        const QString screen = QStringLiteral("Lifetime ") + app.name;
        LifetimePage page(state(), app.appleID, eventsOf(app.appleID), locale());
        QList<Figure> figures;
        // The headline's proceeds, with its note in brackets.
        const QString headline = labelText(&page, QStringLiteral("lifetimeFirstSentence"));
        const QRegularExpressionMatch said = QRegularExpression(
            QStringLiteral("(?:and (\\$[0-9,.]+) in proceeds|no proceeds converted) \\((.*)\\)\\.$")).match(headline);
        EXPECT_TRUE(said.hasMatch()) << headline.toStdString();
        figures.append({screen, QStringLiteral("headline"), said.captured(1).isEmpty() ? kDash : said.captured(1),
                        said.captured(2)});
        // The money cards: each with the note; "–" only when nothing converted.
        int cards = 0;
        for (const QWidget* card : page.findChildren<QWidget*>(QStringLiteral("lifetimeCard"))) {
            const QList<PlainLabel*> labels = card->findChildren<PlainLabel*>();
            const QString value = labelText(card, QStringLiteral("lifetimeCardValue"));
            if (labels.isEmpty() || labels.first()->text() == QStringLiteral("First-time downloads"))
                continue;
            ++cards;
            const QString note = labelText(card, QStringLiteral("lifetimeCardFootnote"));
            EXPECT_FALSE(note.isEmpty()) << labels.first()->text().toStdString();
            EXPECT_EQ(value == kDash, lifetime->proceeds == 0) << labels.first()->text().toStdString();
            figures.append({screen, labels.first()->text(), value, note});
        }
        EXPECT_EQ(cards, 3) << "proceeds, revenue per download and per install";
        // The releases table's money, the note on the line under the amounts.
        for (const QLabel* cell : page.findChildren<QLabel*>(QStringLiteral("releaseProceeds"))) {
            const QStringList lines = cell->text().split(u'\n');
            EXPECT_LE(lines.size(), 2);
            figures.append({screen, QStringLiteral("releases table"), lines.first(), lines.value(1)});
        }
        print(figures);
        expectWellFormed(figures);
        // Every release whose money leaves euros out says so under its amounts, or under "–".
        for (const ReleaseEvent& event : eventsOf(app.appleID)) {
            if (event.unconverted.contains(QStringLiteral("EUR"))) {
                EXPECT_TRUE(std::any_of(figures.cbegin(), figures.cend(), [](const Figure& f) {
                    return f.title == QStringLiteral("releases table") && !f.note.isEmpty();
                }));
                break;
            }
        }

        shoot([&] { return new LifetimePage(state(), app.appleID, eventsOf(app.appleID), locale()); },
              QStringLiteral("lifetime-") + app.appleID);
    }
    EXPECT_GE(leavingOut, 1);
}

TEST_F(MissingRateScreenshotTest, ReleaseTabs)
{
    // The newest release of each app whose money leaves euros out.
    QSet<QString> shot;
    for (const ReleaseEvent& event : d.events) {
        if (!event.unconverted.contains(QStringLiteral("EUR")) || shot.contains(event.appleID))
            continue;
        shot.insert(event.appleID);
        std::optional<Finding> finding;
        for (const Finding& f : d.findings) {
            if (f.appleID == event.appleID)
                finding = f;
        }
        const QString name = event.appleID + u'-' + event.version;
        const QString screen = QStringLiteral("Release ") + name;

        QList<Figure> figures;
        SummaryTab summary(state(), event, finding, eventsOf(event.appleID), locale());
        figures.append(cardFigures(&summary, screen + QStringLiteral(" Summary")));
        std::unique_ptr<QWidget> monetization(monetizationTab(state(), event, locale()));
        const QString money = screen + QStringLiteral(" Monetization");
        figures.append(cardFigures(monetization.get(), money));
        // Proceeds a day: "–" only when nothing converted, else the figure with the note.
        for (const Figure& f : std::as_const(figures)) {
            if (f.title == QStringLiteral("Proceeds a day")) {
                EXPECT_EQ(f.figure == kDash, !event.proceeds) << f.screen.toStdString();
                EXPECT_FALSE(f.note.isEmpty()) << f.screen.toStdString();
            }
        }
        const QStringList amounts = [&] {
            QStringList texts;
            for (const QLabel* label : monetization->findChildren<QLabel*>(QStringLiteral("revenueAmounts")))
                texts.append(label->text());
            return texts;
        }();
        for (const QString& amount : amounts)
            figures.append({money, QStringLiteral("revenue sources"), amount,
                            labelText(monetization.get(), QStringLiteral("revenueLeftOut"))});
        // Products around the release: the money with its note, and a share wherever money converted.
        if (const QWidget* products = monetization->findChild<QWidget*>(QStringLiteral("releaseProducts"))) {
            const QList<QLabel*> moneyCells = products->findChildren<QLabel*>(QStringLiteral("productMoney"));
            const QList<QLabel*> shares = products->findChildren<QLabel*>(QStringLiteral("productShares"));
            ASSERT_EQ(moneyCells.size(), shares.size());
            for (qsizetype i = 0; i < moneyCells.size(); ++i) {
                const QWidget* cell = moneyCells[i]->parentWidget();
                const QString note = cell->objectName() == QStringLiteral("productMoneyCell")
                                         ? labelText(cell, QStringLiteral("productMoneyLeftOut"))
                                         : QString();
                figures.append({money, QStringLiteral("product"), moneyCells[i]->text(), note});
                if (!moneyCells[i]->text().contains(kDash)) {
                    EXPECT_FALSE(shares[i]->text().contains(kDash)) << shares[i]->text().toStdString();
                }
            }
            EXPECT_TRUE(isNote(labelText(products, QStringLiteral("productsLeftOut"))));
        }
        print(figures);
        expectWellFormed(figures);

        shoot([&] { return underTheStrip(event, new SummaryTab(state(), event, finding, eventsOf(event.appleID), locale())); },
              QStringLiteral("summary-") + name);
        shoot([&] { return underTheStrip(event, monetizationTab(state(), event, locale())); },
              QStringLiteral("monetization-") + name);
    }
    EXPECT_GE(shot.size(), 1);
}

// The lines a label takes as laid out.
int linesOf(const QLabel* label)
{
    return int(std::lround(double(label->height()) / double(label->fontMetrics().lineSpacing())));
}

// The releases table and the note's prompt in the main window at 1000 and at 1280 points: the
// money keeps its amounts and its note on a line each, the table fits the window without scrolling
// sideways, at 1280 no cell takes more than two lines, and the prompt shows whole.
TEST_F(MissingRateScreenshotTest, ReleasesTableAndNotePromptAtWindowWidths)
{
    // The app whose releases leave euros out, and its oldest such release: its date carries the year.
    const ReleaseEvent* oldest = nullptr;
    for (const ReleaseEvent& event : d.events) {
        if (event.unconverted.contains(QStringLiteral("EUR")) && event.proceeds && (!oldest || event.liveDay < oldest->liveDay))
            oldest = &event;
    }
    ASSERT_NE(oldest, nullptr);
    const QString appleID = oldest->appleID;
    view->show();
    for (const int width : {1000, 1280}) {
        SCOPED_TRACE(width);
        view->resize(width, 800);
        state().setPlace(SidebarItem::app(appleID), AppTab::lifetime);
        QWidget* table = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            table = view->findChild<QWidget*>(QStringLiteral("releasesTable"));
            return table && table->isVisible() && table->width() > 0;
        }, 30000));
        int moneyCells = 0;
        for (const QLabel* cell : table->findChildren<QLabel*>()) {
            if (cell->text().isEmpty() || !cell->isVisible())
                continue;
            if (width >= 1280) {
                EXPECT_LE(linesOf(cell), 2) << cell->objectName().toStdString() << ": " << cell->text().toStdString();
            }
            if (cell->objectName() == QStringLiteral("releaseProceeds")) {
                ++moneyCells;
                EXPECT_EQ(linesOf(cell), int(cell->text().split(u'\n').size())) << cell->text().toStdString();
            }
        }
        EXPECT_GE(moneyCells, 1);
        auto* scroller = view->findChild<QScrollArea*>(QStringLiteral("releasesScroller"));
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "the table is cut";
        test::inLightAndDark([&](const QString& look) {
            QCoreApplication::sendPostedEvents();
            test::saveScreenshot(*view->findChild<QWidget*>(QStringLiteral("releasesList")),
                                 QStringLiteral("releases-") + look + u'-' + QString::number(width));
        });

        QMap<QString, QString> picked = state().picked();
        picked.insert(appleID, oldest->id);
        state().setPicked(picked);
        state().setPlace(SidebarItem::app(appleID), AppTab::summary);
        ReleaseNoteEdit* edit = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            edit = view->findChild<ReleaseNoteEdit*>();
            return edit && edit->isVisible() && edit->viewport()->width() > 0;
        }, 30000));
        ASSERT_TRUE(edit->toPlainText().isEmpty());
        EXPECT_TRUE(edit->placeholderText().startsWith(QStringLiteral("What else happened around ")));
        // The prompt wrapped at the field's width fits inside it.
        const QRect wrapped = edit->fontMetrics().boundingRect(QRect(0, 0, edit->viewport()->width(), 10000),
                                                               Qt::TextWordWrap, edit->placeholderText());
        EXPECT_EQ(edit->shownLines(), int(std::lround(double(wrapped.height()) / edit->fontMetrics().lineSpacing())))
            << edit->placeholderText().toStdString();
        test::inLightAndDark([&](const QString& look) {
            QCoreApplication::sendPostedEvents();
            test::saveScreenshot(*view->findChild<QWidget*>(QStringLiteral("noteBlock")),
                                 QStringLiteral("note-") + look + u'-' + QString::number(width));
        });
    }
}

// Every screen that shows money leaving euros out says so in one of two forms, and no other words.
TEST_F(MissingRateScreenshotTest, OneWordingOnEveryScreen)
{
    const QString eur = QStringLiteral("EUR");
    QStringList texts;
    // The overview in each period, with its tiles' footnotes, share title, table and brief.
    view->resize(1400, 900);
    view->show();
    state().setSelection(SidebarItem::overview());
    QCoreApplication::processEvents();
    OverviewView* overview = view->overview();
    ASSERT_NE(overview, nullptr);
    for (Period period : {Period::days, Period::weeks, Period::months, Period::years}) {
        overview->setPeriod(period);
        QCoreApplication::processEvents();
        texts.append(shownTexts(overview));
    }
    int pages = 0;
    for (const DemoApp& app : demoApps()) {
        LifetimePage lifetime(state(), app.appleID, eventsOf(app.appleID), locale());
        texts.append(shownTexts(&lifetime));
        for (const ReleaseEvent& event : eventsOf(app.appleID)) {
            if (!event.unconverted.contains(eur))
                continue;
            SummaryTab summary(state(), event, std::nullopt, eventsOf(app.appleID), locale());
            texts.append(shownTexts(&summary));
            std::unique_ptr<QWidget> monetization(monetizationTab(state(), event, locale()));
            texts.append(shownTexts(monetization.get()));
            ++pages;
        }
    }
    ASSERT_GE(pages, 1);
    int mentions = 0;
    for (const QString& text : std::as_const(texts))
        mentions += text.contains(eur) ? 1 : 0;
    EXPECT_GE(mentions, 10) << "the screens name what their money leaves out";
    const QStringList stray = strayWordings(texts, eur);
    EXPECT_TRUE(stray.isEmpty()) << stray.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace qf
