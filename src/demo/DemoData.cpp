/*
 * Fills a store with a year of invented records for a few apps. Fixed tables hold the apps,
 * versions, listings, reviews and ratings as ages in days, and the add functions turn those ages
 * into dates counted back from today and insert one record after another into the shared context.
 * generateDemoData() runs them all and saves once at the end. The tables refer to each other by
 * app ID and by version IDs of the form app ID, dash, version, so a change to one often needs a
 * matching change in another.
 */
#include "demo/DemoData.h"

#include "demo/DemoActivity.h"
#include "demo/DemoIcon.h"
#include "demo/DemoRates.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qf {

namespace {

// This app's release 2.1 and its 2.2 draft have listings in several languages, taken from their
// own tables instead of from demoApps().
const QString kPhotoFix = QStringLiteral("900000002");
// Used twice: as the description of the released 2.1 listings, the Italian one included, and as
// that of the English 2.2 draft.
const QString kLongEnglish = QStringLiteral(
    "Remove backgrounds from your photos in one tap. Make transparent PNGs for logos, products and profile "
    "pictures, then share them anywhere.");
const QString kReply =
    QStringLiteral("Thank you for taking the time to write this! It means a lot to a one-person team.");

// One language's row in either listing table. Each table fills only the fields its version needs:
// the 2.1 rows leave the description empty, the 2.2 rows the name and subtitle.
struct Listing
{
    const char* locale;
    QString keywords;
    QString name;     // the 2.1 listing's app name and subtitle
    QString subtitle;
    QString description; // the 2.2 draft's
};

// One territory's ratings of an app. The stars are a sum, not an average: 145 stars over 31
// ratings are about 4.7 each.
struct Rating
{
    const char* appleID;
    const char* territory;
    qint64 ratings;
    qint64 stars;
};

// A review aged in days before today, so that it keeps its distance from the present whenever the
// data is generated.
struct Review
{
    const char* appleID;
    qint64 rating;
    bool answered;
    qint64 daysAgo;
    const char* territory;
    QString title;
    QString body;
};

// A suggestion that is already resolved. Both ages count back from today, so firstSeen has to be
// the larger one: 60 and 44 mean it stayed open for 16 days.
struct PastSuggestion
{
    const char* appleID;
    const char* key;
    QString title;
    qint64 firstSeen; // days ago
    qint64 resolved;
};

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// other table functions work the same way.
const QList<Listing>& listings21()
{
    static const QList<Listing> table{
        {"en-US",
         QStringLiteral("background,maker,photo,change,transparent,white,app,editor,image,erase,product,cut,profile,"
                        "pic,removal"),
         QStringLiteral("Photo Fix: Background Eraser"), QStringLiteral("Remove Photo Backgrounds"), {}},
        {"it",
         QStringLiteral("cambia,elimina,cancella,rimuovere,trasparente,bianco,scontorno,png,background,eraser,"
                        "modifica"),
         QStringLiteral("Photo Fix: Sfondo"), QStringLiteral("Rimuovere lo sfondo"), {}},
        {"ja", QStringLiteral("背景,透明,切り抜き,写真,加工,消しゴム,画像"), QStringLiteral("Photo Fix"),
         QStringLiteral("背景削除・写真切り抜き・消しゴム"), {}},
    };
    return table;
}

// The draft adds German, which the 2.1 table lacks, and leaves the Japanese description empty.
const QList<Listing>& listings22()
{
    static const QList<Listing> table{
        {"en-US",
         QStringLiteral("change,white,app,editor,image,erase,product,cut,profile,pic,removal,clear,logo,selfie,studio,"
                        "instant"),
         {}, {}, kLongEnglish},
        {"it",
         QStringLiteral("cambia,elimina,cancella,bianco,scontorno,eraser,modifica,foto,immagine,cancellare,sfondi,"
                        "gomma,logo"),
         {}, {},
         QStringLiteral("Rimuovi lo sfondo dalle tue foto con un tocco. Crea PNG trasparenti per loghi, prodotti e "
                        "foto profilo, poi condividili ovunque.")},
        {"de-DE",
         QStringLiteral("hintergrund,entfernen,transparent,freistellen,radierer,foto,bild,ausschneiden,weiß,png,"
                        "produkt,profilbild"),
         {}, {},
         QStringLiteral("Entferne den Hintergrund deiner Fotos mit einem Tippen. Erstelle transparente PNGs für "
                        "Logos, Produkte und Profilbilder und teile sie überall.")},
        {"ja",
         QStringLiteral("背景,透明,切り抜き,写真,加工,消しゴム,画像,背景透過,背景変更,切り取り,合成,白背景,証明写真,"
                        "商品画像,アイコン,プロフィール,透過,編集,自動,簡単,無料,背景除去,人物切り抜き,写真加工アプリ"),
         {}, {}, {}},
    };
    return table;
}

// The rows of an app add up to its last RatingSnapshot in addRatings(): 31 + 12 + 9 + 5 = 57
// ratings with 262 stars, an average of 4.6, and 13 + 6 + 2 = 21 ratings with 88 stars, about 4.2.
// Change both places together.
const QList<Rating>& ratingsByTerritory()
{
    static const QList<Rating> table{
        {"900000001", "US", 31, 145}, {"900000001", "GB", 12, 54}, {"900000001", "DE", 9, 41},
        {"900000001", "EE", 5, 22},   {"900000002", "US", 13, 55}, {"900000002", "GB", 6, 25},
        {"900000002", "FR", 2, 8},
    };
    return table;
}

// Newest first. The position matters: it becomes part of the review's ID, and the first row is the
// one whose reply is marked as pending.
const QList<Review>& reviews()
{
    static const QList<Review> table{
        {"900000001", 5, true, 3, "US", QStringLiteral("Finally sticking with it"),
         QStringLiteral("The garden idea actually works on me. Six weeks of daily walks so far.")},
        {"900000001", 4, true, 7, "DE", QStringLiteral("Schön und einfach"),
         QStringLiteral("Gefällt mir sehr. Ein Widget für die Apple Watch wäre toll.")},
        {"900000002", 2, false, 11, "US", QStringLiteral("Edges got worse"),
         QStringLiteral("Since the last update the cutout leaves a halo around hair. It used to be perfect.")},
        {"900000002", 5, true, 15, "GB", QStringLiteral("Does exactly what it says"),
         QStringLiteral("Cut out product photos for my shop in seconds. Worth the unlock.")},
        {"900000001", 5, true, 34, "US", QStringLiteral("Best habit app I've tried"),
         QStringLiteral("Simple, pretty and no guilt trips. The reminders are just right.")},
        {"900000001", 4, true, 58, "GB", QStringLiteral("Lovely design"),
         QStringLiteral("Would love a darker garden theme for evenings.")},
        {"900000002", 4, true, 90, "FR", QStringLiteral("Très pratique"),
         QStringLiteral("Simple et rapide, parfait pour mes photos de profil.")},
        {"900000001", 5, true, 120, "US", QStringLiteral("My morning routine"),
         QStringLiteral("I open it before coffee now. The little plants growing is weirdly motivating.")},
        {"900000001", 4, true, 150, "EE", QStringLiteral("Väga hea"),
         QStringLiteral("Lihtne ja ilus. Sooviks rohkem värviteemasid.")},
        {"900000001", 5, true, 180, "GB", QStringLiteral("Gentle and kind"),
         QStringLiteral("Missing a day doesn't make me feel bad, which is why I keep coming back.")},
        {"900000001", 4, true, 210, "US", QStringLiteral("Great, one wish"),
         QStringLiteral("Would love to track a habit twice a day, like stretching morning and evening.")},
        {"900000001", 5, true, 260, "DE", QStringLiteral("Endlich dranbleiben"),
         QStringLiteral("Seit drei Monaten jeden Tag gelesen. Danke!")},
        {"900000001", 5, true, 300, "US", QStringLiteral("Simple works"),
         QStringLiteral("Tried five habit apps; this is the one without the clutter.")},
    };
    return table;
}

const QList<PastSuggestion>& pastSuggestions()
{
    static const QList<PastSuggestion> table{
        {"900000002", "listing.searchWords#demo", QStringLiteral("Room for more search words in Japanese and German"),
         60, 44},
        {"900000002", "reviews.unanswered#demo", QStringLiteral("A review is waiting for a reply"), 20, 10},
        {"900000001", "money.refunds#demo",
         QStringLiteral("More buyers asked for their money back: 3% → 24% of purchases"), 12, 7},
        {"900000001", "listing.searchWords#early", QStringLiteral("Room for more search words in Spanish (Mexico)"),
         10, 3},
    };
    return table;
}

// The ID must be one from demoApps(), since the search result is dereferenced without a check. An
// app ID added to demoVersions() therefore needs its app there too.
const DemoApp& appOf(const QString& appleID)
{
    const QList<DemoApp>& apps = demoApps();
    return *std::find_if(apps.begin(), apps.end(), [&](const DemoApp& app) { return app.appleID == appleID; });
}

// Finds the release notes by the same joined ID that addReleasedVersions() gives its versions,
// such as 900000002-2.1. An unknown ID gives an empty string.
QString whatsNewOf(const QString& versionID)
{
    for (const DemoVersion& row : demoVersions())
        if (row.appleID + QLatin1Char('-') + row.version == versionID)
            return row.whatsNew;
    return {};
}

void addApps(ModelContext& context)
{
    for (const DemoApp& table : demoApps()) {
        auto app = std::make_shared<TrackedApp>(table.appleID, table.bundleID, table.name);
        const QByteArray icon = renderDemoIcon(table.symbol, table.top, table.bottom);
        // Without a rendered icon the app is still added, and iconData keeps the value the
        // constructor left.
        if (!icon.isEmpty())
            app->iconData = icon;
        app->monetized = table.monetized;
        app->catalog = table.catalog;
        context.insert(std::move(app));
    }
}

// Each release added one search word to the English listing.
void addReleasedVersions(ModelContext& context)
{
    const QList<DemoVersion>& versions = demoVersions();
    for (const DemoVersion& row : versions) {
        // Compares the row with the other releases of its app only. The count of older ones sets
        // the length of the search word list below, and a release with no younger one is the
        // version on sale; the result doesn't depend on the order of the table.
        qint64 older = 0;
        bool newest = true;
        for (const DemoVersion& other : versions) {
            if (other.appleID != row.appleID)
                continue;
            if (other.daysAgo > row.daysAgo)
                ++older;
            if (other.daysAgo < row.daysAgo)
                newest = false;
        }
        const QString versionID = row.appleID + QLatin1Char('-') + row.version;
        context.insert(std::make_shared<AppVersion>(
            versionID, row.appleID, row.version,
            newest ? QStringLiteral("READY_FOR_DISTRIBUTION") : QStringLiteral("REPLACED_WITH_NEW_VERSION")));
        // Its version record is in by now, but its listings come from addPhotoFixListings(). Going
        // on would give 2.1 a second en-US listing under another ID.
        if (row.appleID == kPhotoFix && row.version == QLatin1String("2.1"))
            continue;

        const DemoApp& app = appOf(row.appleID);
        const QStringList words = app.keywords.split(QLatin1Char(','));
        const qint64 n = words.size();
        // The oldest release lacks the last three words and each later one gains one. With the
        // nine words of 900000001, versions 1.0 to 1.3 get 6, 7, 8 and 9. The clamp keeps first()
        // within the list when an app has fewer than three words or more than four releases.
        const qint64 k = std::clamp<qint64>(n - 3 + older, 0, n);
        context.insert(std::make_shared<VersionLocalization>(
            versionID + QStringLiteral("-en"), versionID, QStringLiteral("en-US"), words.first(k).join(QLatin1Char(',')),
            whatsNewOf(versionID), QString(), app.description));
    }
}

void addPhotoFixListings(ModelContext& context, const QDateTime& now)
{
    // Has to equal the ID addReleasedVersions() builds for this release, because the version
    // record itself is inserted there and only its listings here.
    const QString released = QStringLiteral("900000002-2.1");
    for (const Listing& row : listings21()) {
        const QString locale = QLatin1String(row.locale);
        const bool english = locale == QLatin1String("en-US");
        // Only the English listing carries release notes, and the Japanese one goes without a
        // description.
        context.insert(std::make_shared<VersionLocalization>(
            released + QLatin1Char('-') + locale, released, locale, row.keywords,
            english ? whatsNewOf(released) : QString(), QString(),
            locale == QLatin1String("ja") ? QString() : kLongEnglish));
        // Names and subtitles are stored per app and language, not per version, and only from the
        // 2.1 table, so German gets no snapshot.
        context.insert(std::make_shared<AppInfoSnapshot>(kPhotoFix, locale, row.name, row.subtitle, now));
    }

    const QString draft = QStringLiteral("900000002-2.2");
    // Unlike the released versions, the draft isn't in demoVersions(), so its record is created
    // here, along with listings that have no release notes yet.
    auto version = std::make_shared<AppVersion>(draft, kPhotoFix, QStringLiteral("2.2"),
                                                QStringLiteral("PREPARE_FOR_SUBMISSION"));
    version->createdDate = now;
    context.insert(std::move(version));
    for (const Listing& row : listings22()) {
        const QString locale = QLatin1String(row.locale);
        context.insert(std::make_shared<VersionLocalization>(draft + QLatin1Char('-') + locale, draft, locale,
                                                             row.keywords, QString(), QString(), row.description));
    }
}

void addRatings(ModelContext& context, const QStringList& days)
{
    // Covers the last 20 days, or all of them when there are fewer; without the lower bound a
    // short list would give a negative index.
    const qsizetype first = std::max<qsizetype>(0, days.size() - 20);
    for (qsizetype i = first; i < days.size(); ++i) {
        const qint64 t = i - first;
        // Over 20 days t runs from 0 to 19, so this app climbs from 38 to 57 ratings. The other
        // one gains a rating every fourth day through the integer division, from 17 to 19 / 4 + 17
        // = 21.
        context.insert(std::make_shared<RatingSnapshot>(QStringLiteral("900000001"), days[i], 4.6, t + 38));
        context.insert(std::make_shared<RatingSnapshot>(kPhotoFix, days[i], 4.2, t / 4 + 17));
    }
    // last() needs a non-empty list.
    if (days.isEmpty())
        return;
    const QString& yesterday = days.last();
    for (const Rating& row : ratingsByTerritory()) {
        const QString appleID = QLatin1String(row.appleID);
        const QString territory = QLatin1String(row.territory);
        // Counts and star sums go in as separate breakdowns with the same app, day and territory,
        // so an average per territory comes from dividing one by the other.
        context.insert(std::make_shared<DailyBreakdown>(appleID, yesterday, QStringLiteral("ratings.territory"),
                                                        territory, row.ratings));
        context.insert(std::make_shared<DailyBreakdown>(appleID, yesterday, QStringLiteral("ratingStars.territory"),
                                                        territory, row.stars));
    }
}

void addReviews(ModelContext& context, const QString& today)
{
    const QList<Review>& table = reviews();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Review& row = table[i];
        const QString day = shiftDay(today, -row.daysAgo);
        // The ID comes from the row's position, so inserting a row in the middle of the table
        // shifts the IDs of those after it.
        auto review = std::make_shared<CustomerReview>(QStringLiteral("demo-") + QString::number(i),
                                                       QLatin1String(row.appleID), day, row.rating,
                                                       QLatin1String(row.territory), row.title, row.body);
        if (row.answered) {
            review->answered = true;
            review->reply = kReply;
            // The reply falls one day after the review. A row must be at least one day old for
            // that not to land in the future; the newest, at 3 days, is answered 2 days ago.
            review->replyDay = shiftDay(day, 1);
        }
        // The first row is also an answered one, so the pending mark belongs to a review that has
        // its reply text.
        review->replyPending = i == 0;
        context.insert(std::move(review));
    }
}

void addPastSuggestions(ModelContext& context, const QString& today)
{
    const DayFormatter& formatter = dayFormatter();
    for (const PastSuggestion& row : pastSuggestions()) {
        // Day keys are text while the record wants a point in time. A row whose first day can't be
        // parsed is left out and the rest still go in.
        const std::optional<QDateTime> firstSeen = formatter.parse(shiftDay(today, -row.firstSeen));
        if (!firstSeen)
            continue;
        auto record = std::make_shared<SuggestionRecord>(QLatin1String(row.appleID), QLatin1String(row.key),
                                                         row.title, *firstSeen, 1.0);
        record->resolvedAt = formatter.parse(shiftDay(today, -row.resolved));
        context.insert(std::move(record));
    }
}

} // namespace

// The order of the search words counts: addReleasedVersions() gives older releases only the
// leading ones, so the last three are those that came with later updates. The two colors go to
// renderDemoIcon() as top and bottom.
const QList<DemoApp>& demoApps()
{
    static const QList<DemoApp> table{
        {QStringLiteral("900000001"), QStringLiteral("Habit Garden"), QStringLiteral("demo.habit"),
         QStringLiteral("leaf"), 0x52B69A, 0x1E6091, true,
         {{QStringLiteral("910000001"), QStringLiteral("Premium Monthly"), true},
          {QStringLiteral("910000002"), QStringLiteral("Premium Yearly"), true}},
         QStringLiteral("habit,tracker,routine,daily,goals,streak,reminder,mood,widget"),
         QStringLiteral("Grow better habits one day at a time. Track routines, keep streaks and watch your garden "
                        "bloom as you stick with them.")},
        {QStringLiteral("900000002"), QStringLiteral("Photo Fix"), QStringLiteral("demo.photo"),
         QStringLiteral("wand-and-stars"), 0x7B6CF6, 0x2A2F6F, true,
         {{QStringLiteral("910000003"), QStringLiteral("Pro Unlock"), false}},
         QStringLiteral("background,eraser,cutout,transparent,png"),
         QStringLiteral("Remove backgrounds from your photos in one tap.")},
        {QStringLiteral("900000003"), QStringLiteral("Tip Split"), QStringLiteral("demo.tips"),
         QStringLiteral("percent"), 0xF4A261, 0xE76F51, false, {},
         QStringLiteral("tip,calculator,split,bill,restaurant,gratuity"),
         QStringLiteral("Split the bill and work out the tip in seconds, for any group and any currency.")},
    };
    return table;
}

// The ages decide which release is newest and how many came before it. The first releases are 365
// days old, which is the first day demoDays() returns.
const QList<DemoVersion>& demoVersions()
{
    static const QList<DemoVersion> table{
        {QStringLiteral("900000001"), QStringLiteral("1.0"), 365, QStringLiteral("First release.")},
        {QStringLiteral("900000001"), QStringLiteral("1.1"), 160,
         QStringLiteral("Reminders at the time you pick, and a new weekly view.")},
        {QStringLiteral("900000001"), QStringLiteral("1.2"), 70,
         QStringLiteral("Home Screen widgets and a fresh garden for every streak.")},
        {QStringLiteral("900000001"), QStringLiteral("1.3"), 21,
         QStringLiteral("Mood check-ins after each habit. Premium now includes unlimited gardens.")},
        {QStringLiteral("900000002"), QStringLiteral("2.0"), 365, QStringLiteral("A new, faster cutout engine.")},
        {QStringLiteral("900000002"), QStringLiteral("2.1"), 45,
         QStringLiteral("Cleaner edges around hair and fur. Export straight to Files.")},
        {QStringLiteral("900000003"), QStringLiteral("1.0"), 365, QStringLiteral("First release.")},
        {QStringLiteral("900000003"), QStringLiteral("1.1"), 30,
         QStringLiteral("Round the total up or down, and save your usual tip.")},
    };
    return table;
}

// Returns 365 day keys, oldest first, from 365 days ago up to yesterday. Today is left out, and
// addRatings() relies on the last entry being yesterday.
QStringList demoDays(const QString& today)
{
    QStringList days;
    days.reserve(365);
    for (qint64 daysAgo = 365; daysAgo >= 1; --daysAgo)
        days.append(shiftDay(today, -daysAgo));
    return days;
}

// Expects a context that doesn't hold these records yet, as it only inserts and looks for no
// existing ones.
void generateDemoData(ModelContext& context)
{
    // Each run starts from the same seed, and only addDemoActivity() advances the state, so the
    // other steps can change without using up draws.
    quint64 state = kDemoSeed;
    // The clock is read once, so the day keys and the timestamps agree even if midnight passes
    // while the data is generated.
    const QDateTime now = currentTime();
    const QString today = dayFormatter().format(now);
    const QStringList days = demoDays(today);

    addApps(context);
    addReleasedVersions(context);
    addPhotoFixListings(context, now);
    addDemoActivity(context, days, demoVersions(), state);
    addRatings(context, days);
    addReviews(context, today);
    addPastSuggestions(context, today);
    addDemoRates(context, days);

    // The add functions only insert, so this one save stores their work. A StoreError is printed
    // and goes no further: the caller gets a normal return either way, while other exceptions pass
    // through.
    try {
        context.save();
    } catch (const StoreError& error) {
        std::fprintf(stderr, "Demo: couldn't save the demo data: %s\n", error.what());
    }
}

} // namespace qf
