/*
 * Tests KeyFileDrop, the box that takes a key file and hands its text and Key ID to its owner
 * through callbacks. Files reach it in three ways: directly through readKeyFile(), by drag and
 * drop events, and through the file dialog. Owner holds the state the callbacks write and logs
 * their order, while the fixture makes key files in a temporary folder. The tests then compare the
 * owner's state with the file and look at the box's own labels and outline.
 */
#include "KeyFiles.h"

#include "setup/KeyFileDrop.h"
#include "setup/StartBlocks.h"
#include "ui/theme/Palette.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qf {
namespace {

// The same sentence is expected for each kind of bad file, whatever the reason.
const QString kProblem = QStringLiteral("This file isn't an App Store Connect key.");

// A drop box with its owner's state, recording the order of what the box does.
struct Owner
{
    Owner()
        : drop(
              [this](const QString& text) {
                  p8 = text;
                  events.append(QStringLiteral("p8"));
              },
              [this](const QString& text) {
                  keyID = text;
                  events.append(QStringLiteral("keyID"));
              },
              [this] { events.append(QStringLiteral("change")); })
    {
    }

    // Starts with text, as keyID does, so that a callback that clears the value can be told from
    // one that never ran.
    QString p8 = QStringLiteral("earlier key text");
    QString keyID = QStringLiteral("OLDKEYID00");
    QStringList events;
    // Declared last, so the strings and the list its callbacks write to are built before it and
    // destroyed after it.
    KeyFileDrop drop;
};

class KeyFileDropTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Makes a key file of the given kind in the temporary folder and returns its full path, ready
    // for readKeyFile().
    QString key(const QString& name, const QString& kind)
    {
        test::writeOpensslKey(path(name), kind);
        return path(name);
    }

    QTemporaryDir dir;
};

TEST_F(KeyFileDropTest, GoodKeysFillTheKeyTextAndTheKeyIDFromApplesName)
{
    // The Key ID is the ten characters after AuthKey_. ABCDE1234 has nine, so the old ID stays;
    // ABCDE12345XY has twelve and is cut to ABCDE12345. A name without the prefix changes nothing,
    // but the key text is still taken.
    const struct
    {
        QString name;
        QString kind;
        QString keyID; // empty: unchanged
    } cases[] = {
        {QStringLiteral("AuthKey_ABCDE12345.p8"), QStringLiteral("p256"), QStringLiteral("ABCDE12345")},
        {QStringLiteral("key.p8"), QStringLiteral("sec1"), {}},
        {QStringLiteral("AuthKey_ABCDE1234.p8"), QStringLiteral("p256"), {}},
        {QStringLiteral("AuthKey_ABCDE12345XY.p8"), QStringLiteral("p256"), QStringLiteral("ABCDE12345")},
    };
    for (const auto& c : cases) {
        // A new owner for each case, so "unchanged" means the starting OLDKEYID00 and not an ID
        // from the case before.
        Owner owner;
        const QString file = key(c.name, c.kind);
        owner.drop.readKeyFile(file);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(owner.p8.toUtf8(), test::readFile(file));
        // The text is passed on as it is in the file, with its last newline.
        EXPECT_TRUE(owner.p8.endsWith(u'\n'));
        EXPECT_EQ(owner.keyID, c.keyID.isEmpty() ? QStringLiteral("OLDKEYID00") : c.keyID);
        EXPECT_FALSE(owner.drop.fileProblem());
        EXPECT_EQ(owner.drop.fileName(), c.name);
        // The change callback comes before any new text is handed over.
        EXPECT_EQ(owner.events.first(), QStringLiteral("change"));
        EXPECT_EQ(owner.drop.findChild<QLabel*>(QStringLiteral("fileName"))->text(), c.name);
    }
}

TEST_F(KeyFileDropTest, AnythingButAReadableP256KeyClearsTheKeyText)
{
    const QString good = key(QStringLiteral("good.p8"), QStringLiteral("p256"));
    const QByteArray goodText = test::readFile(good);
    key(QStringLiteral("AuthKey_RSAKEY0001.p8"), QStringLiteral("rsa"));
    key(QStringLiteral("AuthKey_P384KEY001.p8"), QStringLiteral("p384"));
    key(QStringLiteral("AuthKey_ENCRYPTED1.p8"), QStringLiteral("encrypted"));
    // Each of these holds a good key that the PEM reader alone would take.
    test::writeFile(path(QStringLiteral("AuthKey_BADUTF8001.p8")), goodText + "\xC3\x28\n");
    // The padding brings the file to exactly 1024 bytes over the limit.
    test::writeFile(path(QStringLiteral("AuthKey_TOOLARGE01.p8")),
                    goodText + QByteArray(KeyFileDrop::maxKeyFileBytes + 1024 - goodText.size(), '\n'));
    // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
    // does here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("AuthKey_FIFO000001.p8"))).constData(), 0600), 0);
    QDir(dir.path()).mkdir(QStringLiteral("AuthKey_FOLDER0001.p8"));

    // The names carry ten characters after AuthKey_, so an unchanged Key ID below shows that a bad
    // file's name is not used. The last one is never created.
    for (const QString& name : {QStringLiteral("AuthKey_RSAKEY0001.p8"), QStringLiteral("AuthKey_P384KEY001.p8"),
                               QStringLiteral("AuthKey_ENCRYPTED1.p8"), QStringLiteral("AuthKey_BADUTF8001.p8"),
                               QStringLiteral("AuthKey_TOOLARGE01.p8"), QStringLiteral("AuthKey_FIFO000001.p8"),
                               QStringLiteral("AuthKey_FOLDER0001.p8"), QStringLiteral("AuthKey_MISSING001.p8")}) {
        SCOPED_TRACE(name.toStdString());
        Owner owner;
        owner.drop.readKeyFile(path(name)); // an encrypted key must not ask for a passphrase
        EXPECT_EQ(owner.p8, QString());
        EXPECT_EQ(owner.keyID, QStringLiteral("OLDKEYID00"));
        EXPECT_EQ(owner.drop.fileProblem(), kProblem);
        // The owner is told of the change and then given an empty key text; the keyID callback
        // doesn't run.
        EXPECT_EQ(owner.events, (QStringList{QStringLiteral("change"), QStringLiteral("p8")}));
        auto* problem = owner.drop.findChild<StartProblem*>(QStringLiteral("fileProblem"));
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->text(), kProblem);
    }
}

TEST_F(KeyFileDropTest, GoodFileAfterABadOneClearsTheProblem)
{
    Owner owner;
    // isVisible() is true only when the parents are shown too, so the checks below need the box on
    // screen.
    owner.drop.show();
    test::writeFile(path(QStringLiteral("notes.txt")), "not a key\n");
    owner.drop.readKeyFile(path(QStringLiteral("notes.txt")));
    // The pointer is used again after the second file, so the box must hide this widget and not
    // delete it.
    auto* problem = owner.drop.findChild<StartProblem*>(QStringLiteral("fileProblem"));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_FALSE(owner.drop.findChild<QLabel*>(QStringLiteral("fileName"))->isVisible());

    owner.drop.readKeyFile(key(QStringLiteral("AuthKey_ABCDE12345.p8"), QStringLiteral("p256")));
    EXPECT_FALSE(owner.drop.fileProblem());
    EXPECT_FALSE(problem->isVisible());
    EXPECT_TRUE(owner.drop.findChild<QLabel*>(QStringLiteral("fileName"))->isVisible());
    EXPECT_FALSE(owner.p8.isEmpty());
}

// The colour of the outline in the middle of the box's top edge.
QColor outlineColor(QWidget& box)
{
    // grab() paints the box into an image, so the colour is read as drawn, not from a property.
    const QImage image = box.grab().toImage();
    // Somewhere along the top edge a dash is drawn; take the pixel that differs most from the fill.
    QColor best = image.pixelColor(image.width() / 2, 0);
    // Below any real distance, so the first pixel looked at is taken even if it equals the fill.
    int bestDistance = -1;
    const QColor fill = Palette::surface();
    // Leaves out 20 pixels at each end to stay clear of the corners.
    for (int x = 20; x < image.width() - 20; ++x) {
        const QColor c = image.pixelColor(x, 0);
        // The differences of the three channels added up. Gaps score near 0 and blended dash ends
        // score lower than a full dash, so the pure outline colour wins.
        const int distance = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                             std::abs(c.blue() - fill.blue());
        if (distance > bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

TEST_F(KeyFileDropTest, DropReadsTheFirstFileAndTheOutlineIsTealOnlyWhileDraggedOver)
{
    Owner owner;
    owner.drop.resize(420, 140);
    owner.drop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner.drop));
    const QString first = key(QStringLiteral("AuthKey_FIRST12345.p8"), QStringLiteral("p256"));
    const QString second = key(QStringLiteral("AuthKey_SECOND1234.p8"), QStringLiteral("p256"));
    QMimeData data;
    // Both names hold a valid Key ID, so the ID the owner ends up with shows which file was read.
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    const QPoint at = owner.drop.rect().center();

    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&owner.drop, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(owner.drop.isDropTargeted());
    const QColor teal = Palette::teal();
    EXPECT_EQ(outlineColor(owner.drop).rgb(), teal.rgb());

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&owner.drop, &leave);
    EXPECT_FALSE(owner.drop.isDropTargeted());
    // The outline is still drawn after the drag leaves, only in another colour.
    EXPECT_NE(outlineColor(owner.drop).rgb(), teal.rgb());

    // The drag left the box above, so it has to enter again before the drop.
    QCoreApplication::sendEvent(&owner.drop, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&owner.drop, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(owner.drop.isDropTargeted());
    EXPECT_EQ(owner.keyID, QStringLiteral("FIRST12345"));
    EXPECT_EQ(owner.p8.toUtf8(), test::readFile(first));

    // A drag of something that is no file isn't taken.
    QMimeData text;
    // It looks like a key's name, but the data holds no URL, so there is no file to take.
    text.setText(QStringLiteral("AuthKey_TEXT"));
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&owner.drop, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
    EXPECT_FALSE(owner.drop.isDropTargeted());
}

TEST_F(KeyFileDropTest, ChooseOffersKeyFilesFirstAndACancelDoesNothing)
{
    Owner owner;
    owner.drop.show();
    // choose() returns while the dialog is still open, so the test finds it by its object name and
    // acts on it.
    owner.drop.choose();
    auto* dialog = owner.drop.findChild<QFileDialog*>(QStringLiteral("keyFileDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(dialog->nameFilters().size(), 2);
    EXPECT_TRUE(dialog->nameFilters()[0].contains(QStringLiteral("*.p8")));
    EXPECT_TRUE(dialog->nameFilters()[1].contains(QStringLiteral("(*)")));
    dialog->reject();
    // Carries out any pending deleteLater(), as no event loop runs here. Otherwise the next
    // findChild() could return a closed dialog still waiting for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.events.isEmpty());
    EXPECT_EQ(owner.p8, QStringLiteral("earlier key text"));

    owner.drop.choose();
    dialog = owner.drop.findChild<QFileDialog*>(QStringLiteral("keyFileDialog"));
    ASSERT_NE(dialog, nullptr);
    const QString file = key(QStringLiteral("AuthKey_CHOSEN1234.p8"), QStringLiteral("p256"));
    // Sends the dialog's own signal in place of a user's choice, so this checks only that the box
    // reads the path it is given.
    emit dialog->fileSelected(file);
    EXPECT_EQ(owner.keyID, QStringLiteral("CHOSEN1234"));
    dialog->reject();
}

} // namespace
} // namespace qf
