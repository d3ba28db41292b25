#pragma once

#include "dashboard/suggestions/SearchWordsModel.h"

#include <QWidget>

class QVBoxLayout;

namespace qf {

class HoverButton;

// How a field's characters are spent: used, wasted and empty, as one bar.
QWidget* fieldBar(const FieldRoom& room, QWidget* parent);

// The subtitle and keyword room of each store language, with what would still fit and what
// wastes room; long lists show 6 languages until expanded.
class SearchWordsView : public QWidget
{
    Q_OBJECT

public:
    explicit SearchWordsView(QList<Brain::SearchLanguage> languages, const icu::Locale& locale = userLocale(),
                             QWidget* parent = nullptr);

    const SearchWordsModel& model() const { return m_model; }

    // Lists every language, or the first 6 again; the toggle says which comes next.
    void setExpanded(bool expanded);

signals:
    // Only the toggle's own press changes it.
    void expandedChanged(bool expanded);

private:
    void showRows();
    QWidget* languageRow(const SearchWordsRow& row, QWidget* parent);

    SearchWordsModel m_model;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    HoverButton* m_toggle = nullptr;
};

} // namespace qf
