/*
 * Offers a way out when the store can't be opened: quit, or set the data aside and start a new
 * copy. The view only shows text and forwards clicks to the two callbacks it was given;
 * startFresh() does the work on the files and hands back either nothing or a text for the user.
 * showProblem() can display such a text in a label that stays hidden until then. Failures are also
 * printed to standard output.
 */
#include "app/StoreErrorView.h"

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/ProcessLaunch.h"
#include "store/StoreSetAside.h"
#include "ui/theme/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

namespace qf {

namespace {

// Flushed at once, so the line is out even if the process ends soon after or the output is a
// buffered pipe.
void printLine(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// "a", "a and b", "a, b and c".
QString namesText(const QStringList& names)
{
    // value(0) gives an empty string for an empty list, where last() would need at least one name.
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// Where each store file is after a move that failed and couldn't be undone in full.
QString placesText(const SetAsideStore& setAside)
{
    QStringList home;
    for (const QString& file : storeFiles()) {
        const QString name = QFileInfo(file).fileName();
        // A file that is neither stranded nor present in the home folder is left out of the text,
        // so a store file that never existed isn't reported as being somewhere.
        if (!setAside.stranded.contains(name) && QFileInfo::exists(file))
            home.append(name);
    }
    QString text = QStringLiteral("%1 %2 now in %3.")
                       .arg(namesText(setAside.stranded), setAside.stranded.size() == 1 ? "is" : "are",
                            QDir::toNativeSeparators(setAside.folder));
    if (!home.isEmpty())
        text += QStringLiteral(" %1 %2 still in %3.")
                    .arg(namesText(home), home.size() == 1 ? "is" : "are", QDir::toNativeSeparators(homeFolder()));
    return text;
}

// Plain text matters here because some labels show error messages and paths, whose "<" or "&" must
// not be read as markup. Word wrap makes the height depend on the width, which the view's sizing
// has to take into account.
QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Fonts::text());
    return label;
}

} // namespace

// Works in two independent steps, each with its own fallback. If the calendar arithmetic fails,
// the moment stays at now; if no formatter can be made, the date is written in ISO form, such as
// 2024-03-31.
QString lossDateText(const QDateTime& now, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone passed to it. It must not be used before the
    // status has been checked, as creation can fail.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::createDefault(), locale, status));
    UDate moment = UDate(now.toMSecsSinceEpoch());
    if (U_SUCCESS(status)) {
        calendar->setTime(moment, status);
        // The calendar steps back a year by its own rules instead of subtracting 365 days. In the
        // Gregorian calendar February 29, 2024 becomes February 28, 2023, the day being pulled
        // back to one that exists.
        calendar->add(UCAL_YEAR, -1, status);
        const UDate yearBefore = calendar->getTime(status);
        if (U_SUCCESS(status))
            moment = yearBefore;
    }
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
    if (!format)
        return QDateTime::fromMSecsSinceEpoch(qint64(moment)).date().toString(Qt::ISODate);
    icu::UnicodeString text;
    format->format(moment, text);
    // Both string types hold UTF-16, so the units are copied as they are; the length is passed
    // because the buffer needn't end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Returns nothing only when the new copy was started. A failure while setting the files aside
// returns before the launch, so no new copy starts while the old store may still be partly in
// place.
std::optional<QString> startFresh(bool backupExists, const InstanceLauncher& launch, const StoreFileOptions& options)
{
    const SetAsideStore setAside = setAsideStoreFiles(backupExists, options);
    // The stranded case has to be tested first: the next branch says that nothing was changed,
    // which holds only when no file was left behind in the folder.
    if (setAside.error && !setAside.stranded.isEmpty()) {
        const QString places = placesText(setAside);
        printLine(QStringLiteral("Store: couldn't keep a copy: ") + *setAside.error +
                  QStringLiteral("; couldn't move back: ") + places);
        // Both values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%2" inside the error text would be taken for a marker.
        return QStringLiteral("Quillfen couldn\u2019t set your data aside (%1), nor put every file back. %2")
            .arg(*setAside.error, places);
    }
    if (setAside.error) {
        printLine(QStringLiteral("Store: couldn't keep a copy: ") + *setAside.error);
        return QStringLiteral("Quillfen couldn\u2019t set your data aside (%1). Nothing was changed: your data is "
                              "still in %2.")
            .arg(*setAside.error, QDir::toNativeSeparators(homeFolder()));
    }
    const std::variant<pid_t, QString> started = launch(ownExecutablePath());
    // get_if gives null when the variant holds a process id, so a null pointer here means success.
    const QString* error = std::get_if<QString>(&started);
    if (!error)
        return std::nullopt;
    printLine(QStringLiteral("Store: couldn't start a new copy: ") + *error);
    // By now the store has already been set aside, so the text must say where the data went. An
    // empty folder means the files were deleted, not moved, and points the user to the backups.
    const QString where = setAside.folder.isEmpty()
        ? QStringLiteral("Your data was removed; the copy made when it couldn\u2019t be opened is in %1.")
              .arg(QDir::toNativeSeparators(backupsFolder()))
        : QStringLiteral("Your data was moved to %1.").arg(QDir::toNativeSeparators(setAside.folder));
    return QStringLiteral("Quillfen couldn\u2019t start again (%1). %2 Open Quillfen again to start fresh.")
        .arg(*error, where);
}

QString StoreErrorView::titleText()
{
    return QStringLiteral("Quillfen couldn\u2019t open your data after the update.");
}

QString StoreErrorView::copyText()
{
    return QStringLiteral("A copy is saved, and it\u2019s kept whichever you choose.");
}

QString StoreErrorView::lossText(const QString& lossDate)
{
    return QStringLiteral("Start Fresh syncs everything Apple still has. These won\u2019t come back: sales before ")
        + lossDate
        + QStringLiteral(", rating history, name and subtitle history, your release notes, and the results of "
                         "what you addressed.");
}

StoreErrorView::StoreErrorView(std::function<void()> quit, std::function<void()> startFresh, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeError"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kSpacing);

    auto* title = wrappedLabel(titleText(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Fonts::titleBold());
    column->addWidget(title);

    auto* copy = wrappedLabel(copyText(), this);
    copy->setObjectName(QStringLiteral("copy"));
    column->addWidget(copy);

    // The date is worked out once, when the view is made, and doesn't move on while the view stays
    // open.
    auto* loss = wrappedLabel(lossText(lossDateText(currentTime(), userLocale())), this);
    loss->setObjectName(QStringLiteral("loss"));
    loss->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(loss);

    m_problem = wrappedLabel(QString(), this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A hidden widget takes no room in a layout, so the first height computed below leaves this
    // label out.
    m_problem->hide();
    column->addWidget(m_problem);

    column->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* quitButton = new QPushButton(QStringLiteral("Quit"), this);
    quitButton->setObjectName(QStringLiteral("quit"));
    quitButton->setAutoDefault(false);
    m_startFresh = new QPushButton(QStringLiteral("Start Fresh"), this);
    m_startFresh->setObjectName(QStringLiteral("startFresh"));
    m_startFresh->setDefault(true);
    buttons->addWidget(quitButton, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(m_startFresh, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] { quit(); });
    connect(m_startFresh, &QPushButton::clicked, this, [startFresh = std::move(startFresh)] { startFresh(); });
    // Outside a dialog Qt has no default button, so Return is bound here.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Going through click() gives the keys the same path as the mouse, including doing nothing
        // while the button is disabled. Return and the keypad's Enter are different keys to Qt,
        // hence two shortcuts.
        connect(shortcut, &QShortcut::activated, m_startFresh, &QPushButton::click);
    }

    setFixedWidth(kWidth);
    // The wrapped labels' height depends on the width, so the height is asked for at the fixed
    // width and only after everything has been added.
    setFixedHeight(column->totalHeightForWidth(kWidth));
}

void StoreErrorView::showProblem(const QString& text)
{
    m_problem->setText(text);
    m_problem->show();
    // Drops the layout's cached sizes, so that the height computed next includes the label just
    // shown and its new text.
    layout()->invalidate();
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

} // namespace qf
