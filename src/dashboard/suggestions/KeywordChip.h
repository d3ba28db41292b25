#pragma once

#include <QString>
#include <QWidget>

namespace qf {

// One keyword of a listing change: "− word" struck through in coral when taken out, "+ word"
// in teal when added, on a capsule of its colour. Painted, so the word always shows literally.
class KeywordChip : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { removed, added };

    KeywordChip(Kind kind, const QString& word, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont chipFont() const;

    Kind m_kind;
    QString m_word;
};

} // namespace qf
