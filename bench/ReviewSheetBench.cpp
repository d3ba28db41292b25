/*
 * Times typing in the search field and picking a country on one large review sheet. Both
 * benchmarks work on the same sheet, built and shown once by sheet(), and each puts its filter
 * back at the end so that the other starts from the full list. Input goes in through the real
 * widgets, and settle() then forces the resulting layout and paint inside the timed step. The
 * process sets up the application, icons and theme before any benchmark can make the sheet.
 */
#include "dashboard/sheets/LazyColumn.h"
#include "dashboard/sheets/ReviewSheet.h"
#include "store/DayKey.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Theme.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// The review sheet of an app with 20,000 written reviews in 40 countries over 30 releases, shown
// offscreen. Each timing runs from the input to the counts, header, placeholder and first
// screenful of rows laid out and painted.

namespace {

constexpr int kReviews = 20'000;
constexpr int kCountries = 40;
constexpr int kReleases = 30;
const QString kFirstDay = QStringLiteral("2023-01-01");

const char* const kWords[] = {"great", "app", "crash", "after", "update", "love", "the", "new", "widget", "slow",
                              "sync", "please", "fix", "dark", "mode", "works", "fine", "streak", "lost", "thanks"};

// Picks words by stepping 13 places through the list of 20. As 13 and 20 share no factor, 20 words
// in a row use each one once, and a text of 40 uses each twice. Seed 0 with four words takes
// places 0, 13, 6 and 19: "great dark the thanks".
QString sentence(int seed, int words)
{
    QString text;
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            text += u' ';
        text += QString::fromLatin1(kWords[(seed * 7 + w * 13) % std::size(kWords)]);
    }
    return text;
}

struct Sheet
{
    QTemporaryDir home;
    std::unique_ptr<qf::ReviewSheet> sheet;
};

Sheet& sheet()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Sheet* const made = [] {
        auto* s = new Sheet;
        qputenv("QUILLFEN_HOME", QFile::encodeName(s->home.path()));
        qf::bench::removeAtExit(s->home.path());
        QStringList countries;
        // Two-letter codes, all different: 0 is AA, 25 is AZ, 26 is BA and 39 is BN.
        for (int c = 0; c < kCountries; ++c)
            countries << QString(QChar('A' + c / 26)) + QChar('A' + c % 26);
        qf::ReviewSheet::Reviews reviews;
        // Newest first, 20 reviews a day: review 0 falls on day 1000 and review 19,999 on day 1.
        // Each country gets 500 reviews, and since 40 is a multiple of 5, 1 + r % 5 is the same
        // for all reviews of one country.
        for (int r = 0; r < kReviews; ++r) {
            auto review = std::make_shared<qf::CustomerReview>(
                QString::number(r), QStringLiteral("1"), qf::shiftDay(kFirstDay, 1000 - r / 20), 1 + r % 5,
                countries[r % kCountries], sentence(r, 4), sentence(r + 3, 40));
            review->answered = r % 3 == 0;
            if (review->answered)
                review->reply = sentence(r + 5, 20);
            reviews.push_back(review);
        }
        QList<qf::ReviewSheet::Release> releases;
        // Every 33 days from day 0 to day 957, so each review is dated after at least the first
        // release.
        for (int v = 0; v < kReleases; ++v)
            releases.append({qf::shiftDay(kFirstDay, v * 33), QStringLiteral("1.%1").arg(v)});
        // Opening happens once per process, so it is timed by hand, after the data is made, and
        // printed to stderr, apart from the results on stdout.
        QElapsedTimer timer;
        timer.start();
        s->sheet = std::make_unique<qf::ReviewSheet>(QStringLiteral("Habit Garden"), reviews, releases, std::nullopt);
        s->sheet->show();
        QCoreApplication::processEvents();
        std::fprintf(stderr, "ReviewSheetBench: sheet opened in %lld ms\n", timer.elapsed());
        return s;
    }();
    return *made;
}

// Delivers the events the input has queued, such as layout requests, and then paints at once
// instead of waiting for the event loop. The sheet must be shown, as repaint does nothing on a
// hidden widget.
void settle(qf::ReviewSheet& sheet)
{
    QCoreApplication::sendPostedEvents();
    sheet.repaint();
}

// One key typed into the search field, or taken back: "a" matches most reviews, "ax" none.
void BM_SearchKeystroke(benchmark::State& state)
{
    Sheet& s = sheet();
    QLineEdit* field = s.sheet->searchField();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // From an empty field the text goes "a", "ax", "a" and empty again, so the cycle can repeat.
    // sendEvent doesn't take ownership, which lets the same event objects be sent many times.
    QKeyEvent* const cycle[] = {&letter, &other, &back, &back};
    // The first search also reads every title and text once; it is timed apart.
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(field, &letter);
    settle(*s.sheet);
    state.counters["first_ms"] = double(timer.nsecsElapsed()) / 1e6;
    QApplication::sendEvent(field, &back);
    int step = 0;
    for (auto _ : state) {
        QApplication::sendEvent(field, cycle[step++ % 4]);
        settle(*s.sheet);
    }
    // The loop can stop in mid-cycle: after five steps the field still holds "a".
    field->clear();
}

// Another country picked in the country menu.
void BM_CountryChange(benchmark::State& state)
{
    Sheet& s = sheet();
    QComboBox* box = s.sheet->countryBox();
    int next = 0;
    for (auto _ : state) {
        // Runs from 1 to the last entry and back to 1, leaving out entry 0; with 41 entries, 40 is
        // followed by 1. The menu needs at least two entries, or the remainder would divide by
        // zero.
        next = next % (box->count() - 1) + 1;
        box->setCurrentIndex(next);
        settle(*s.sheet);
    }
    state.counters["rows_made"] = double(s.sheet->list()->madeCount());
    box->setCurrentIndex(0);
}

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountryChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication reads it. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qf::setUpIconTheme();
    qf::Theme::install(app);
    // QApplication has already taken its own arguments out, so what is left after this call is
    // unknown to both and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
