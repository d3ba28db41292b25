#pragma once

#include <QDialog>
#include <QString>

class QProgressBar;

namespace qf {

class PlainLabel;

// The sheet that stays up while another copy of the application opens. It has no buttons and
// the user cannot dismiss it: only the quit for the new copy, or a failed entry, ends it.
class OpeningSheet : public QDialog
{
    Q_OBJECT

public:
    explicit OpeningSheet(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    PlainLabel* titleLabel() const { return m_titleLabel; }
    QProgressBar* progress() const { return m_progress; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_title;
    PlainLabel* m_titleLabel = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace qf
