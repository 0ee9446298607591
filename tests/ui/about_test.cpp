// Help → About names the program's version, the one the package and fennwick-cli --version
// show (the CMake project version).
#include <QtTest>

#include "ui/AboutDialog.h"

class AboutTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void theFirstLineNamesTheProgramAndItsVersion() {
        QCOMPARE(AboutText().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("1st Fennwick " FENNWICK_VERSION));
    }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
