#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;

namespace qf {

class HoverButton;
class PlainLabel;
class StartProblem;

// The box through which the user hands over an App Store Connect key file: dropped on it, or
// chosen with "Choose…". A file that holds a P-256 private key in PEM form goes to the owner
// through setP8, exactly as read, and its name fills the Key ID when it is Apple's download
// name; anything else clears the owner's key text and shows a problem. The box keeps no copy
// of the key.
class KeyFileDrop : public QWidget
{
    Q_OBJECT

public:
    using TextSetter = std::function<void(const QString&)>;

    // onChange runs once for every file handed over, before its content is read.
    KeyFileDrop(TextSetter setP8, TextSetter setKeyID, std::function<void()> onChange, QWidget* parent = nullptr);

    // Reads a dropped or chosen file. Only a regular file of at most maxKeyFileBytes is read,
    // so that a pipe, a device or a huge file can't stall or flood the window.
    void readKeyFile(const QString& path);

    // Opens the file dialog ("Choose…" and "Choose another file…").
    void choose();

    const std::optional<QString>& fileName() const { return m_fileName; }
    const std::optional<QString>& fileProblem() const { return m_fileProblem; }
    bool isDropTargeted() const { return m_dropTargeted; }

    static constexpr qint64 maxKeyFileBytes = 64 * 1024;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    void showState();

    TextSetter m_setP8;
    TextSetter m_setKeyID;
    std::function<void()> m_onChange;
    std::optional<QString> m_fileName;
    std::optional<QString> m_fileProblem;
    bool m_dropTargeted = false;

    QWidget* m_readContent;
    PlainLabel* m_fileNameLabel;
    QWidget* m_emptyContent;
    StartProblem* m_problem;
};

} // namespace qf
