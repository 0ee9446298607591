// The list's background picture: chosen, stored in template row 2, shown again at start.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtTest>

#include <memory>

#include "UiTestSupport.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"
#include "ui/DownloadListView.h"
#include "ui/MainWindow.h"

namespace {

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const unsigned char kTinyGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04,
                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                  0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Returns the name of the written file, or an empty string when writing fails, which callers can
// check. "gif" copies the byte table and ignores colour; another format is a 40 x 30 picture
// filled with colour and encoded by Qt.
QString WritePicture(const std::string& path, const QByteArray& format,
                     const QColor& colour = QColor(200, 220, 255)) {
    const QString name = QString::fromStdString(path);
    if (format == "gif") {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(reinterpret_cast<const char*>(kTinyGif), sizeof kTinyGif);
        return name;
    }
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(name, format.constData()) ? name : QString();
}

// Looks at the brush the viewport paints its background with, not at the remembered path, so a
// path that is stored but not shown gives false.
bool ShowsTexture(const DownloadListView* view) {
    return !view->viewport()->palette().brush(QPalette::Base).texture().isNull();
}

}  // namespace

class BackgroundTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<MainWindow> m_window;

    // Stands for ending and starting the program: the window goes before the store it works on is
    // stopped, and the new window can know the picture only from what the database kept.
    void Restart() {
        m_window.reset();
        m_data->StopStore();
        QVERIFY(m_data->StartStore());
        m_window = std::make_unique<MainWindow>(m_data->workspace());
    }
    // Picks path through the real menu action, with the file dialog answered by the hook. An empty
    // path acts as Cancel, and a dialog with another title is cancelled too.
    void Choose(const QString& path) {
        TestHooks().openFile = [path](const FileDialogRequest& request) {
            return request.title == QStringLiteral("Select a background picture") ? path
                                                                                  : QString();
        };
        m_window->Action(ID_BACKGROUND_SELECT)->trigger();
        // Removes all hooks, not just openFile, so a hook that a test set earlier has to be set
        // again after Choose.
        TestHooks() = UiHooks{};
    }
    DownloadListView* View() const { return m_window->View(); }

  private Q_SLOTS:
    // Runs before each test function and each data row, so no picture carries over from one to the
    // next.
    void init() {
        m_data = std::make_unique<TempDataDir>();
        m_window = std::make_unique<MainWindow>(m_data->workspace());
    }
    void cleanup() {
        // The window uses the workspace that m_data holds, so it has to go first.
        m_window.reset();
        m_data.reset();
    }

    void aChosenPictureIsShownAgainAfterARestart_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("gif") << QByteArray("gif");
        QTest::newRow("jpeg") << QByteArray("jpg");
        QTest::newRow("png") << QByteArray("png");
    }

    void aChosenPictureIsShownAgainAfterARestart() {
        QFETCH(QByteArray, format);
        const QString path = WritePicture(m_data->file("back." + format.toStdString()), format);
        QVERIFY(!path.isEmpty());
        // No picture at first, so the texture found later comes from Choose.
        QVERIFY(!ShowsTexture(View()));
        Choose(path);
        QCOMPARE(View()->BackgroundImage(), path);
        QVERIFY(ShowsTexture(View()));
        // Checks the database as well as the view; the restart below depends on the stored path.
        QCOMPARE(QString::fromStdString(ReadBackgroundPath(TestDb())), path);

        Restart();
        QCOMPARE(View()->BackgroundImage(), path);
        QVERIFY(ShowsTexture(View()));
    }

    // A black picture shows as a grey between black and the list's white: the picture is
    // there, under a wash light enough for black text.
    void thePictureLiesUnderATranslucentWash() {
        Choose(WritePicture(m_data->file("black.png"), "png", Qt::black));
        m_window->resize(700, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QImage shown = View()->viewport()->grab().toImage();
        // Samples 10 pixels in from the lower right corner, not at the edge itself.
        const QColor below(shown.pixel(shown.width() - 10, shown.height() - 10));
        const QColor base = View()->palette().color(QPalette::Base);
        QVERIFY2(below != base && below != QColor(Qt::black), "the picture shows through");
        // Over a white base, a 60% wash on black gives about 0.6 * 255 = 153 and passes; a 50%
        // wash gives about 127 and fails.
        QVERIFY2(qGray(below.rgb()) > 150, "the list stays light enough for its text");
    }

    void restoringTheWhiteScreenLastsOverARestart() {
        Choose(WritePicture(m_data->file("back.png"), "png"));
        m_window->Action(ID_BACKGROUND_RESTORE)->trigger();
        QVERIFY(!ShowsTexture(View()));
        // Restoring empties the stored path, so the next start has no picture to load.
        QCOMPARE(ReadBackgroundPath(TestDb()), std::string());
        Restart();
        QVERIFY(!ShowsTexture(View()));
    }

    void cancellingTheDialogChangesNothing() {
        const QString path = WritePicture(m_data->file("back.png"), "png");
        Choose(path);
        // The empty answer is a cancelled dialog; the first picture must stay both on show and in
        // the database.
        Choose(QString());
        QCOMPARE(View()->BackgroundImage(), path);
        QCOMPARE(QString::fromStdString(ReadBackgroundPath(TestDb())), path);
    }

    void anUnreadablePictureIsStoredButNotShown() {
        const std::string path = m_data->file("broken.gif");
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and can be opened but is no image, so decoding is what fails; the path
        // is stored all the same.
        file.write("not a picture");
        file.close();
        Choose(QString::fromStdString(path));
        QVERIFY(!ShowsTexture(View()));
        QCOMPARE(ReadBackgroundPath(TestDb()), path);
    }

    // The picker starts beside the picture on show and offers every format Qt reads here.
    void thePickerStartsBesideTheShownPicture() {
        // Collects the two requests made under the recording hook. That hook answers with an empty
        // string, so both dialogs are cancelled and change nothing.
        QList<FileDialogRequest> requests;
        TestHooks().openFile = [&requests](const FileDialogRequest& request) {
            requests << request;
            return QString();
        };
        m_window->Action(ID_BACKGROUND_SELECT)->trigger();
        TestHooks() = UiHooks{};
        QVERIFY(QDir().mkpath(QString::fromStdString(m_data->file("pictures"))));
        const QString path = WritePicture(m_data->file("pictures/back.png"), "png");
        QVERIFY(!path.isEmpty());
        // Choose puts its own hook in place and then clears it. Its request is therefore not
        // recorded, which is why the count below is 2, and the recording hook must be set anew.
        Choose(path);
        TestHooks().openFile = [&requests](const FileDialogRequest& request) {
            requests << request;
            return QString();
        };
        m_window->Action(ID_BACKGROUND_SELECT)->trigger();
        TestHooks() = UiHooks{};

        QCOMPARE(requests.size(), 2);
        // With no picture chosen yet, the start directory only has to exist.
        QVERIFY(QFileInfo(requests[0].directory).isDir());
        QCOMPARE(requests[1].directory, QFileInfo(path).absolutePath());
        // Asks Qt at run time, since the readable formats depend on the image plugins installed.
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            QVERIFY2(
                requests[1].filter.contains(QStringLiteral("*.") + QString::fromLatin1(format)),
                format.constData());
        }
        QVERIFY(requests[1].filter.endsWith(QStringLiteral("All Files (*)")));
    }

    void aStoredPictureThatIsGoneIsIgnoredAtStart() {
        const QString path = WritePicture(m_data->file("gone.png"), "png");
        Choose(path);
        // Removed after its path was stored, so the restart meets a path without a file.
        QVERIFY(QFile::remove(path));
        Restart();
        QVERIFY(!ShowsTexture(View()));
        // The view reports no picture, not the path of the missing one.
        QCOMPARE(View()->BackgroundImage(), QString());
    }
};

QTEST_MAIN(BackgroundTest)
#include "background_test.moc"
