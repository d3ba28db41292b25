#pragma once

#include "store/StoreFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <unicode/locid.h>
#include <variant>

class QLabel;
class QPushButton;

namespace qf {

// One year before `now` in the locale's calendar and the default time zone, as a long date
// without time ("March 31, 2024"); `now` itself when that date can't be formed.
QString lossDateText(const QDateTime& now, const icu::Locale& locale);

using InstanceLauncher = std::function<std::variant<pid_t, QString>(const QByteArray& program)>;

// What "Start Fresh" does: sets the unopened store aside (deleted when this start backed it up,
// moved into the backups otherwise) and starts a new copy of the program, which asks this one to
// quit. When it stops short, a printed line and the sentences for the user: the reason, and where
// the data now is.
std::optional<QString> startFresh(bool backupExists, const InstanceLauncher& launch,
                                  const StoreFileOptions& options = {});

// The main window's only screen when the store couldn't be opened: what happened, what is kept,
// and the two ways out.
class StoreErrorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 520;
    static constexpr int kMargin = 28;
    static constexpr int kSpacing = 14;

    StoreErrorView(std::function<void()> quit, std::function<void()> startFresh, QWidget* parent = nullptr);

    static QString titleText();
    static QString copyText();
    static QString lossText(const QString& lossDate);

    // Says, above the buttons, why Start Fresh stopped short.
    void showProblem(const QString& text);

private:
    QPushButton* m_startFresh = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace qf
