#pragma once

#include "ui/icons/Symbol.h"

#include <QString>
#include <QWidget>

namespace qf {

// A large icon above a title, centred: the label of an empty state.
QWidget* emptyStateLabel(const QString& title, QWidget* icon, QWidget* parent = nullptr);

// What a page shows when it has nothing to show: a 40-point teal icon, a title and a
// one-sentence description, centred in a column.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(const QString& title, Symbol symbol, const QString& description, QWidget* parent = nullptr);
};

} // namespace qf
