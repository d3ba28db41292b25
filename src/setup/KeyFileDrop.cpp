/*
 * Turns a dropped or chosen file into key text for the owner. Both ways in end in readKeyFile(),
 * which reports the new file, reads a limited number of bytes, decodes them strictly, tests for a
 * key and passes the result on through the setters. What the box shows follows from m_fileName and
 * m_fileProblem alone, and showState() has to run after they change. The drag handlers keep a
 * separate flag that only affects the outline.
 */
#include "setup/KeyFileDrop.h"

#include "connect/Credentials.h"
#include "connect/SigningKey.h"
#include "setup/StartBlocks.h"
#include "ui/widgets/SymbolIcon.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

const char* const kNotAKey = "This file isn't an App Store Connect key.";

// The first URL of a drag that names a local file, if the first one does.
std::optional<QString> firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Only the first entry counts: if several files are dropped, the others are ignored.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

bool holdsLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

// The file's bytes when it is a regular file of at most `limit` bytes. Opened without blocking
// and checked on the open descriptor, so that a pipe swapped in after a look at the name can't
// hang the window.
std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info = {};
    // The size test turns a large file away before any of it is read. A link to a regular file
    // passes, because open() has already followed it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        QByteArray bytes;
        // One byte more than allowed, to tell a full file from one that is too long. With a limit
        // of 65536, a file of exactly that size leaves room for one more read, which returns 0 and
        // ends it well; a total of 65537 means too long.
        bytes.resize(limit + 1);
        qint64 total = 0;
        while (total <= limit) {
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(limit + 1 - total));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file and the only way to a result, so an empty file gives
            // empty bytes, not a missing value. A read error leaves the result unset.
            if (got <= 0) {
                if (got == 0)
                    result = bytes.left(total);
                break;
            }
            total += got;
        }
        // A file that grew past the limit while being read is refused as well.
        if (total > limit)
            result.reset();
    }
    ::close(fd);
    return result;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // The flag keeps a leading byte order mark in the text, where the decoder would otherwise drop
    // it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // Must be a QString, not auto: decode() returns a lazy object, and the bytes are decoded, and
    // errors noticed, only on conversion.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

KeyFileDrop::KeyFileDrop(TextSetter setP8, TextSetter setKeyID, std::function<void()> onChange, QWidget* parent)
    : QWidget(parent), m_setP8(std::move(setP8)), m_setKeyID(std::move(setKeyID)), m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("keyFileDrop"));
    setAccessibleName(QStringLiteral("Key file"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(0);

    // After a good read: the file's name and a way to pick another.
    m_readContent = new QWidget(this);
    auto* read = new QVBoxLayout(m_readContent);
    read->setContentsMargins(0, 0, 0, 0);
    read->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* check = new SymbolIcon(Symbol::checkCircle, 16, m_readContent);
    check->setColor(PaletteColor::teal);
    m_fileNameLabel = new PlainLabel(QString(), m_readContent);
    m_fileNameLabel->setObjectName(QStringLiteral("fileName"));
    nameRow->addStretch(1);
    nameRow->addWidget(check);
    nameRow->addWidget(m_fileNameLabel);
    nameRow->addStretch(1);
    read->addLayout(nameRow);
    auto* another = new HoverButton(QStringLiteral("Choose another file…"), m_readContent);
    another->setObjectName(QStringLiteral("chooseAnotherButton"));
    connect(another, &QAbstractButton::clicked, this, &KeyFileDrop::choose);
    read->addWidget(another, 0, Qt::AlignHCenter);
    stack->addWidget(m_readContent);

    // Nothing read yet, or the last file was no key.
    m_emptyContent = new QWidget(this);
    auto* empty = new QVBoxLayout(m_emptyContent);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(6);
    auto* fileIcon = new SymbolIcon(Symbol::fileArrowUp, 24, m_emptyContent);
    fileIcon->setColor(PaletteColor::inkSecondary);
    empty->addWidget(fileIcon, 0, Qt::AlignHCenter);
    auto* dropRow = new QHBoxLayout;
    dropRow->setSpacing(4);
    auto* dropText = new PlainLabel(QStringLiteral("Drop the .p8 file here or"), m_emptyContent);
    auto* chooseButton = new HoverButton(QStringLiteral("Choose…"), m_emptyContent);
    chooseButton->setObjectName(QStringLiteral("chooseButton"));
    connect(chooseButton, &QAbstractButton::clicked, this, &KeyFileDrop::choose);
    dropRow->addStretch(1);
    dropRow->addWidget(dropText);
    dropRow->addWidget(chooseButton);
    dropRow->addStretch(1);
    empty->addLayout(dropRow);
    m_problem = new StartProblem(QString(), m_emptyContent);
    m_problem->setObjectName(QStringLiteral("fileProblem"));
    auto* problemRow = new QHBoxLayout;
    problemRow->addStretch(1);
    problemRow->addWidget(m_problem);
    problemRow->addStretch(1);
    empty->addLayout(problemRow);
    stack->addWidget(m_emptyContent);

    // Both content widgets exist by now; this hides the one that doesn't apply.
    showState();
}

void KeyFileDrop::showState()
{
    // A refused file has a name too, so the name alone doesn't mean success. With no file the box
    // shows the prompt, with a good one its name, and with a refused one the prompt and the
    // problem.
    const bool read = m_fileName && !m_fileProblem;
    m_readContent->setVisible(read);
    m_emptyContent->setVisible(!read);
    m_fileNameLabel->setText(read ? *m_fileName : QString());
    m_problem->setVisible(m_fileProblem.has_value());
    m_problem->setText(m_fileProblem.value_or(QString()));
}

void KeyFileDrop::readKeyFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    m_fileName = name;
    if (m_onChange)
        m_onChange();

    // Stays empty if the file can't be opened, isn't a regular file, is too large or isn't valid
    // UTF-8, so all of these end in the same message as a file without a key.
    std::optional<QString> text;
    if (const std::optional<QByteArray> bytes = readSmallRegularFile(path, maxKeyFileBytes))
        text = strictUtf8(*bytes);
    if (text && SigningKey::isValidPem(*text)) {
        m_setP8(*text);
        m_fileProblem.reset();
        // A name that yields no Key ID leaves the owner's present one as it is.
        if (const std::optional<QString> keyID = Credentials::keyIDFromFileName(name))
            m_setKeyID(*keyID);
    } else {
        // Clears the key of an earlier file, so that the owner doesn't go on using it while the
        // box reports a problem.
        m_setP8(QString());
        m_fileProblem = QString::fromUtf8(kNotAKey);
    }
    showState();
}

void KeyFileDrop::choose()
{
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("keyFileDialog"));
    // The dialog is shown with open(), which returns at once, so it has to delete itself when it
    // closes. If the user cancels, no file is signalled and the box stays as it was.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("App Store Connect keys (*.p8)"), QStringLiteral("All files (*)")});
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty())
            readKeyFile(path);
    });
    dialog->open();
}

void KeyFileDrop::setDropTargeted(bool targeted)
{
    if (targeted == m_dropTargeted)
        return;
    m_dropTargeted = targeted;
    update();
}

void KeyFileDrop::dragEnterEvent(QDragEnterEvent* event)
{
    // Left unaccepted, the drag brings no drop event to this box.
    if (!holdsLocalFile(event->mimeData()))
        return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void KeyFileDrop::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void KeyFileDrop::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to be cleared here as well.
    setDropTargeted(false);
    event->acceptProposedAction();
    if (const std::optional<QString> path = firstLocalFile(event->mimeData()))
        readKeyFile(*path);
}

void KeyFileDrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    p.fillPath(shape, Palette::surface());
    // The dashed outline lies inside the edge.
    const qreal half = 0.75;
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(half, half, -half, -half), 10 - half, 10 - half);
    QPen pen(m_dropTargeted ? Palette::teal() : Palette::hairline(), 1.5);
    // Dividing by the width of 1.5 gives dashes 5 units long with gaps of 4.
    pen.setDashPattern({5 / 1.5, 4 / 1.5}); // in pen widths
    p.setPen(pen);
    p.drawPath(outline);
}

} // namespace qf
