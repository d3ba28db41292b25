#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include <unicode/locid.h>

namespace qf {

// "1.", "2.", … in the locale's digits.
QString stepNumber(int index, const icu::Locale& locale = userLocale());

// A suggestion's numbered steps under "What to do", and another way to the same goal below.
class StepsView : public QWidget
{
    Q_OBJECT

public:
    StepsView(QStringList steps, std::optional<QString> alternative, const icu::Locale& locale = userLocale(),
              QWidget* parent = nullptr);

private:
    QWidget* stepRow(int index, const icu::Locale& locale);

    QStringList m_steps;
    std::optional<QString> m_alternative;
};

} // namespace qf
