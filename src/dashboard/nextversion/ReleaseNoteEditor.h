#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class QTimer;

namespace qf {

class DashboardState;

// The user's note on one version, read from and written to the dashboard's notes: the first
// note with the version's id; the first edit inserts one into the main context.
class ReleaseNoteBinding
{
public:
    ReleaseNoteBinding(DashboardState& state, QString versionID);

    const QString& versionID() const { return m_versionID; }
    QString text() const;
    void setText(const QString& text);

private:
    DashboardState& m_state;
    QString m_versionID;
};

// A plain-text field for the note that grows with its lines up to a limit, then scrolls. The
// store writes a context only when saved, so the editor saves the main context after edits: at
// most every half second while typing, and at once when it loses focus, goes away or the
// application quits.
class ReleaseNoteEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int minLines = 1;
    static constexpr int maxLines = 12;
    static constexpr int saveDelayMs = 500;

    ReleaseNoteEdit(DashboardState& state, const QString& versionID, QWidget* parent = nullptr);
    ~ReleaseNoteEdit() override;

    const QString& versionID() const { return m_binding.versionID(); }
    // The grey prompt shown while the note is empty; it wraps, and the field grows to show it whole.
    void setPrompt(const QString& prompt);
    // The lines the text (the prompt while there is none) takes at the current width, within the
    // limits.
    int shownLines() const;
    // Writes pending edits now; a failure keeps them for the next try.
    void saveNow();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void edited();
    void fitHeight();

    QPointer<DashboardState> m_state;
    ReleaseNoteBinding m_binding;
    QTimer* m_saveTimer;
    bool m_pending = false;
};

// The framed note editor for a version. While the editor of a version lives, asking again for
// that version hands back the same one, moved to the new parent, so that a page rebuilt for new
// data keeps the user's focus, cursor and undo history.
QWidget* releaseNoteEditor(DashboardState& state, const QString& versionID, const QString& placeholder,
                           QWidget* parent = nullptr);

} // namespace qf
