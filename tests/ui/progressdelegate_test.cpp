// The progress column's bar: how far it fills for a known size, an empty bar with the bytes
// for an unknown one, and a text that stays readable over both parts of the bar.
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QtTest>

#include "ui/ProgressDelegate.h"
#include "ui/SlotListModel.h"

namespace {

const QColor kBase(255, 255, 255);
const QColor kFill(0, 0, 200);
const QColor kText(0, 0, 0);
const QColor kFillText(255, 255, 255);
// A tall cell: the text sits in its middle, far from the rows the fill is measured on.
const QRect kCell(10, 10, 300, 60);

QPalette BarPalette() {
    QPalette palette;
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Highlight, kFill);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::HighlightedText, kFillText);
    palette.setColor(QPalette::Mid, QColor(128, 128, 128));
    return palette;
}

// The progress cell of one row with bytes, painted by the delegate.
QImage PaintCell(const SlotBytes& bytes) {
    SlotListModel model;
    model.ApplySlot(0, SlotTexts{"http://h/a.jpg", "jpg", "downloading", ""}, bytes);
    QImage image(kCell.right() + 11, kCell.bottom() + 11, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = kCell;
    option.palette = BarPalette();
    option.state = QStyle::State_Enabled;
    option.font = QFont();
    option.fontMetrics = QFontMetrics(option.font);
    ProgressDelegate delegate;
    delegate.paint(&painter, option, model.index(0, kProgressColumn));
    return image;
}

// Pixels of the fill colour on a row of the fill area, near its top.
int FilledPixels(const QImage& image) {
    const QRect area = ProgressFillArea(kCell);
    int filled = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        if (QColor(image.pixel(x, area.top() + 1)) == kFill)
            ++filled;
    }
    return filled;
}

// Dark pixels (text over the empty part) and light pixels that are neither the base nor the
// bar (text over the fill) in the band of the cell's text.
struct TextPixels {
    int dark = 0;
    int lightOnFill = 0;
};

TextPixels TextIn(const QImage& image) {
    TextPixels pixels;
    const QRect area = ProgressFillArea(kCell);
    for (int y = area.center().y() - 8; y <= area.center().y() + 8; ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            if (colour.red() < 80 && colour.green() < 80 && colour.blue() < 80)
                ++pixels.dark;
            else if (colour.blue() > 200 && colour.red() > 120)
                ++pixels.lightOnFill;
        }
    }
    return pixels;
}

}  // namespace

class ProgressDelegateTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void theBarTextGivesThePercentageAndTheBytes_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("before the transfer") << false << 0ULL << 0ULL << -1 << "";
        QTest::newRow("nothing yet") << true << 0ULL << 27000ULL << 0 << "0%  0 of 27,000 bytes";
        QTest::newRow("under way")
            << true << 12345ULL << 27000ULL << 45 << "45%  12,345 of 27,000 bytes";
        QTest::newRow("complete") << true << 27000ULL << 27000ULL << 100
                                  << "100%  27,000 of 27,000 bytes";
        QTest::newRow("more than reported")
            << true << 30000ULL << 27000ULL << 100 << "100%  30,000 of 30,000 bytes";
        QTest::newRow("unknown size") << true << 12345ULL << 0ULL << -1 << "12,345 bytes";
    }

    void theBarTextGivesThePercentageAndTheBytes() {
        QFETCH(bool, shown);
        QFETCH(qulonglong, total);
        QFETCH(qulonglong, length);
        QFETCH(int, percent);
        QFETCH(QString, text);
        const SlotBytes bytes{shown, total, length};
        QCOMPARE(ProgressPercent(bytes), percent);
        QCOMPARE(ProgressBarText(bytes), text);
    }

    // The list keeps the slot's own text; a screen reader hears what the bar shows.
    void theModelKeepsTheTextAndReadsTheBar() {
        SlotListModel model;
        const SlotBytes bytes{true, 500, 2000};
        model.ApplySlot(0, SlotTexts{"u", "jpg", "downloading", ProgressText(500, 2000)}, bytes);
        const QModelIndex progress = model.index(0, kProgressColumn);
        QCOMPARE(progress.data(Qt::DisplayRole).toString(), QStringLiteral("500 bytes of 2000 "));
        QCOMPARE(progress.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("25%  500 of 2,000 bytes"));
        QCOMPARE(progress.data(kSlotBytesRole).value<SlotBytes>(), bytes);
    }

    void aKnownSizeFillsItsShareOfTheBar_data() {
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<double>("share");
        QTest::newRow("none") << 0ULL << 1000ULL << 0.0;
        QTest::newRow("a quarter") << 250ULL << 1000ULL << 0.25;
        QTest::newRow("most") << 900ULL << 1000ULL << 0.9;
        QTest::newRow("all") << 1000ULL << 1000ULL << 1.0;
    }

    void aKnownSizeFillsItsShareOfTheBar() {
        QFETCH(qulonglong, total);
        QFETCH(qulonglong, length);
        QFETCH(double, share);
        const QImage image = PaintCell(SlotBytes{true, total, length});
        const int width = ProgressFillArea(kCell).width();
        QCOMPARE(FilledPixels(image), static_cast<int>(share * width));
        // Everything left of the fill is filled: one bar, from the left.
        const QRect area = ProgressFillArea(kCell);
        if (share > 0)
            QCOMPARE(QColor(image.pixel(area.left(), area.top() + 1)), kFill);
    }

    void theTextIsReadableOverBothParts() {
        const TextPixels half = TextIn(PaintCell(SlotBytes{true, 500, 1000}));
        QVERIFY2(half.dark > 20, "the text over the empty part is dark");
        QVERIFY2(half.lightOnFill > 20, "the text over the fill is light");
        const TextPixels full = TextIn(PaintCell(SlotBytes{true, 1000, 1000}));
        QCOMPARE(full.dark, 0);
        QVERIFY(full.lightOnFill > 20);
    }

    void anUnknownSizeShowsAnEmptyBarWithTheBytes() {
        const QImage image = PaintCell(SlotBytes{true, 12345, 0});
        QCOMPARE(FilledPixels(image), 0);
        const QRect area = ProgressFillArea(kCell);
        QCOMPARE(QColor(image.pixel(area.left() + 1, area.top() + 1)), kBase);
        QVERIFY(TextIn(image).dark > 20);
    }

    void aSlotWithoutBytesShowsNoBar() {
        const QImage image = PaintCell(SlotBytes{});
        const QRect bar = ProgressBarRect(kCell);
        QCOMPARE(QColor(image.pixel(bar.left(), bar.top())), QColor(240, 240, 240));
        QCOMPARE(FilledPixels(image), 0);
    }
};

QTEST_MAIN(ProgressDelegateTest)
#include "progressdelegate_test.moc"
