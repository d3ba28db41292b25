#pragma once

#include "platform/Locale.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <unicode/locid.h>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qf {

class PlainLabel;

// The territory's flag, a space and its name in the locale ("🇩🇪 Germany"); the code stands for
// the name when the locale has none.
QString territoryText(const QString& code, const icu::Locale& locale = userLocale());

// "<shown> of <total>", grouped.
QString shownOfTotal(qint64 shown, qint64 total, const icu::Locale& locale = userLocale());

// One line of outside text cut in the middle when too wide; the whole text is then the tooltip.
class MiddleElidedLabel : public QWidget
{
    Q_OBJECT

public:
    MiddleElidedLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // What fits the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString m_text;
};

// What a filtered list shows when nothing passes: a magnifying glass, "No Results" (naming the
// search when there is one) and a hint, centred.
class SearchPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit SearchPlaceholder(QWidget* parent = nullptr);

    void setSearch(const QString& search);
    QString title() const;

private:
    PlainLabel* m_title;
};

// The frame both filter sheets share: a fixed size, capped to the screen, on the background
// colour, padded 24 with spacing 12, a header row with the title and the "<shown> of <total>"
// count, and a "Done" button, the default one, that closes the sheet. Subclasses add their rows
// between.
class FilterSheet : public QDialog
{
    Q_OBJECT

public:
    FilterSheet(QSize size, QWidget* parent = nullptr);

    MiddleElidedLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* doneButton() const { return m_done; }

protected:
    QVBoxLayout* column() const { return m_column; }
    // Ends the column with the "Done" row; call after the last row.
    void addDoneRow();
    // Puts the placeholder over the content, centred, in the column's stretching row.
    void addContent(QWidget* content, SearchPlaceholder* placeholder);

    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    MiddleElidedLabel* m_title;
    QLabel* m_count;
    QPushButton* m_done;
};

} // namespace qf
