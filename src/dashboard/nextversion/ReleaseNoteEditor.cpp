/*
 * Edits the user's note on a version and stores it in two steps. A change of text goes through the
 * binding into the dashboard's notes at once and marks a save as pending; saving the context
 * follows from a timer, a loss of focus, the quit signal or the destructor. A registry under the
 * dashboard state remembers the editor frame of each version id, so a rebuilt page can take over
 * the living one. The field also sets its own height from the number of wrapped lines.
 */
#include "dashboard/nextversion/ReleaseNoteEditor.h"

#include "dashboard/DashboardState.h"
#include "store/ModelContext.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QTextLayout>
#include <QTimer>
#include <QtDebug>
#include <exception>

namespace qf {

namespace {

const QString kRegistryName = QStringLiteral("releaseNoteEditors");

// The living editor frames of one dashboard, by version id.
class EditorRegistry : public QObject
{
public:
    explicit EditorRegistry(QObject* parent) : QObject(parent) { setObjectName(kRegistryName); }

    // Made on first use as a child of the state, then found among its children, so one registry
    // serves the dashboard for its whole life.
    static EditorRegistry& of(DashboardState& state)
    {
        for (QObject* child : state.children()) {
            if (auto* registry = dynamic_cast<EditorRegistry*>(child))
                return *registry;
        }
        return *new EditorRegistry(&state);
    }

    // The frames belong to the pages they sit in. One deleted with its page reads as null here,
    // and the next editor for that version replaces the entry.
    QHash<QString, QPointer<CardFrame>> frames;
};

} // namespace

ReleaseNoteBinding::ReleaseNoteBinding(DashboardState& state, QString versionID)
    : m_state(state), m_versionID(std::move(versionID))
{
}

// An empty result means either no note or a note without text; edited compares against it, so an
// untouched empty field creates no note.
QString ReleaseNoteBinding::text() const
{
    for (const auto& note : m_state.notes()) {
        if (note->versionID == m_versionID)
            return note->text;
    }
    return {};
}

void ReleaseNoteBinding::setText(const QString& text)
{
    for (const auto& note : m_state.notes()) {
        if (note->versionID == m_versionID) {
            // The note object is shared and changed in place, so the list of notes needs no
            // update.
            note->text = text;
            return;
        }
    }
    ModelContext* context = m_state.context();
    if (!context)
        return;
    auto note = std::make_shared<ReleaseNote>(m_versionID, text);
    context->insert(note);
    // The next edit finds it among the notes before the store is read again.
    Rows<ReleaseNote> notes = m_state.notes();
    notes.push_back(note);
    m_state.setNotes(std::move(notes));
}

ReleaseNoteEdit::ReleaseNoteEdit(DashboardState& state, const QString& versionID, QWidget* parent)
    : QPlainTextEdit(parent), m_state(&state), m_binding(state, versionID), m_saveTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("releaseNoteEdit"));
    setFont(Fonts::text());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Filled before textChanged is connected, so loading the note doesn't count as an edit. That
    // is also why the constructor calls fitHeight itself at the end.
    setPlainText(m_binding.text());
    moveCursor(QTextCursor::End);

    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(saveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &ReleaseNoteEdit::saveNow);
    connect(this, &QPlainTextEdit::textChanged, this, &ReleaseNoteEdit::edited);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ReleaseNoteEdit::saveNow);
    fitHeight();
}

ReleaseNoteEdit::~ReleaseNoteEdit()
{
    // The timer is a child and still exists here, since children are deleted after this body. The
    // state may already be gone, which saveNow checks.
    saveNow();
}

void ReleaseNoteEdit::edited()
{
    fitHeight();
    // The binding holds a plain reference to the state, so this check has to come before any use
    // of it.
    if (!m_state)
        return;
    const QString text = toPlainText();
    // The signal can arrive without a difference in the text; such a call must not cause a save.
    if (text == m_binding.text())
        return;
    m_binding.setText(text);
    m_pending = true;
    // A running timer is not started again, or steady typing would keep putting the save off.
    // Edits at 0, 200 and 400 ms are all written by the save at 500 ms.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

void ReleaseNoteEdit::saveNow()
{
    m_saveTimer->stop();
    if (!m_pending || !m_state)
        return;
    ModelContext* context = m_state->context();
    if (!context)
        return;
    try {
        context->save();
    } catch (const std::exception& error) {
        // The context keeps the change, so the next save tries it again.
        qWarning().noquote() << QStringLiteral("Note: couldn't save: ") + QString::fromUtf8(error.what());
        return;
    }
    // Cleared only after a save that worked. After a failure the flag stays set, so the next
    // edit's timer, loss of focus, quit or destruction tries again.
    m_pending = false;
    m_state->contextSaved();
}

void ReleaseNoteEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    saveNow();
}

void ReleaseNoteEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void ReleaseNoteEdit::setPrompt(const QString& prompt)
{
    setPlaceholderText(prompt);
    fitHeight();
}

int ReleaseNoteEdit::shownLines() const
{
    const qreal width = std::max(1, viewport()->width() - 2);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    // Each paragraph takes at least its own line, an empty last one included.
    const QString text = toPlainText();
    // An empty field is measured by its prompt. The text "a", an empty line and "b" make three
    // paragraphs, so at least 3 lines, and counting stops at 12 to spare the layout of a long
    // note's remainder.
    for (const QString& paragraph : (text.isEmpty() ? placeholderText() : text).split(u'\n')) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        lines += std::max(1, count);
        if (lines >= maxLines)
            break;
    }
    return std::clamp(lines, minLines, maxLines);
}

void ReleaseNoteEdit::fitHeight()
{
    const int height = shownLines() * fontMetrics().lineSpacing() + 2;
    // setFixedHeight can cause a resize, and resizeEvent calls this method again; doing nothing
    // when the height already fits ends that circle.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QWidget* releaseNoteEditor(DashboardState& state, const QString& versionID, const QString& placeholder, QWidget* parent)
{
    EditorRegistry& registry = EditorRegistry::of(state);
    if (CardFrame* living = registry.frames.value(versionID)) {
        auto* edit = living->findChild<ReleaseNoteEdit*>();
        // Read before the move, because a widget loses the focus when it changes parent.
        const bool focused = edit && edit->hasFocus();
        living->setParent(parent);
        if (edit) {
            edit->setPrompt(placeholder);
            // Waits for the event loop, so the caller can finish placing the frame in its page
            // first. With the edit as context, the call is dropped if it is deleted meanwhile.
            if (focused)
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        }
        return living;
    }
    auto* frame = new CardFrame(PaletteColor::background, 1.0, 10, parent);
    frame->setObjectName(QStringLiteral("releaseNoteEditor"));
    frame->setBorder(true);
    auto* box = new QHBoxLayout(frame);
    box->setContentsMargins(10, 10, 10, 10);
    // Made without a parent; the frame's layout takes it over below.
    auto* edit = new ReleaseNoteEdit(state, versionID);
    edit->setPrompt(placeholder);
    box->addWidget(edit);
    registry.frames.insert(versionID, frame);
    return frame;
}

} // namespace qf
