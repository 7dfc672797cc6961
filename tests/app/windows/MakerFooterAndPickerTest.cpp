/*
 * Tests the maker footer's lines and links, the rows of the native language picker and the flag
 * images drawn beside them. The picker tests tie row number, language and country together, and
 * the flag tests follow a country from its asset file through the cached image to the painted
 * badge. The flag cache and its render counter are shared by the whole process, so tests compare
 * the counter with a value read beforehand.
 */
#include "app/ui/FlagBadge.h"
#include "app/windows/MakerFooterModel.h"
#include "app/windows/NativeLanguageOptions.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QPainter>

class MakerFooterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        // The two flags cover all four combinations. The credit always comes first, and the notice
        // stays last with or without the support address.
        QTest::addColumn<bool>("support");
        QTest::addColumn<bool>("copyright");
        QTest::addColumn<QStringList>("lines");
        const QString credit = QStringLiteral("Quendix by Tessolt");
        const QString mail = QStringLiteral("support@quendix.invalid");
        const QString notice = QStringLiteral("© 2026 Tessolt. All rights reserved.");
        QTest::newRow("onboarding: one line") << false << false << QStringList{credit};
        QTest::newRow("support last") << true << false << QStringList{credit, mail};
        QTest::newRow("notice right after the credit") << false << true << QStringList{credit, notice};
        QTest::newRow("settings: all three") << true << true << QStringList{credit, mail, notice};
    }
    void lines()
    {
        QFETCH(bool, support);
        QFETCH(bool, copyright);
        MakerFooterModel footer;
        footer.setShowSupport(support);
        footer.setShowCopyright(copyright);
        QTEST(footer.lines(), "lines");
    }

    void linksLeadToTheBrandsAddresses()
    {
        QCOMPARE(MakerFooterModel::companyURL(), QUrl(QStringLiteral("https://tessolt.invalid/")));
        QCOMPARE(MakerFooterModel::supportURL(), QUrl(QStringLiteral("mailto:support@quendix.invalid")));
        QCOMPARE(MakerFooterModel::byText(), QStringLiteral("by"));
    }
};

class NativeLanguagePickerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Samples the list, including both ends: row 0 and row 13 of fourteen.
    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("country");
        QTest::newRow("first") << 0 << "tr" << "Turkish · Türkçe" << "tr";
        QTest::newRow("brazil") << 2 << "pt-BR" << "Portuguese (Brazil) · Português (Brasil)" << "br";
        QTest::newRow("arabic") << 5 << "ar" << "Arabic · العربية" << "sa";
        QTest::newRow("hindi") << 6 << "hi" << "Hindi · हिन्दी" << "in";
        QTest::newRow("korean") << 9 << "ko" << "Korean · 한국어" << "kr";
        QTest::newRow("last") << 13 << "zh-TW" << "Chinese (Traditional) · 繁體中文" << "tw";
    }
    void rows()
    {
        QFETCH(int, row);
        const QVariantList rows = NativeLanguageOptions::rows();
        // Checked before the row is read, so a changed list length fails here rather than as an
        // index out of range.
        QCOMPARE(rows.size(), 14);
        const QVariantMap entry = rows.at(row).toMap();
        QTEST(entry.value("code").toString(), "code");
        QTEST(entry.value("title").toString(), "title");
        QTEST(entry.value("country").toString(), "country");
        QCOMPARE(NativeLanguageOptions::at(row)->code(), entry.value("code").toString());
        // Going from row to language and back must give the same row, or the picker would mark a
        // different entry from the one chosen.
        QCOMPARE(NativeLanguageOptions::indexOf(*NativeLanguageOptions::at(row)), row);
    }

    void outsideTheListIsNothing()
    {
        // Valid rows run from 0 to 13, so these are the nearest values on either side.
        QVERIFY(!NativeLanguageOptions::at(-1));
        QVERIFY(!NativeLanguageOptions::at(14));
    }

    void everyFlagHasAnImage()
    {
        // The country used for English comes from its own function, so it is added ahead of those
        // of the listed languages.
        QStringList countries{NativeLanguage::englishCountry()};
        for (const NativeLanguage language : NativeLanguage::allCases())
            countries << language.country();
        for (const QString &country : countries)
            QVERIFY2(QFile::exists(FlagBadge::assetPath(country)), qPrintable(country));
    }

    void flagImagesAreRenderedOncePerCountry()
    {
        const int before = flagImageRenderCount();
        for (int opening = 0; opening < 2; ++opening) {
            for (const NativeLanguage language : NativeLanguage::allCases())
                flagImage(language.country());
        }
        // An upper bound rather than an exact count, because flags drawn earlier in the process
        // are already cached. Two passes without a cache would render up to 28.
        QVERIFY(flagImageRenderCount() - before <= 14);
        const int afterTwo = flagImageRenderCount();
        for (const NativeLanguage language : NativeLanguage::allCases())
            flagImage(language.country());
        // By now every country has been requested, so a further pass must render nothing.
        QCOMPARE(flagImageRenderCount(), afterTwo);

        const QImage tr = flagImage(QStringLiteral("tr"));
        // 32 by 24 device pixels at a ratio of 2 make a 16 by 12 badge. The pixel positions below
        // are in device pixels.
        QCOMPARE(tr.size(), QSize(32, 24));
        QCOMPARE(tr.devicePixelRatio(), 2.0);
        // Turkish red in the middle of the left half; the corners are cut round.
        QCOMPARE(tr.pixelColor(4, 12).red(), 227);
        QVERIFY(tr.pixelColor(0, 0).alpha() < 128);
    }

    void aCountryWithoutAnImageIsBlankButCached()
    {
        // The exact count at the end relies on no earlier request for this code in the same
        // process.
        const int before = flagImageRenderCount();
        const QImage blank = flagImage(QStringLiteral("zz"));
        QVERIFY(!blank.isNull());
        QCOMPARE(blank.pixelColor(16, 12).alpha(), 0);
        flagImage(QStringLiteral("zz"));
        // The first request counts as a render even though the result is transparent; the second
        // must come from the cache.
        QCOMPARE(flagImageRenderCount(), before + 1);
    }

    void theBadgeFillsAndCropsItsFrame()
    {
        // A square badge of a 3:2 flag: the French blue fills the left edge, the red the right.
        QImage image(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so without this fill the alpha check at the end would
        // prove nothing.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            FlagBadge::paintBadge(painter, QRectF(0, 0, 40, 40), QStringLiteral("fr"), 1);
        }
        // Filling 40 pixels of height makes a 3:2 flag 60 wide, so 10 are cropped from each side.
        // Its 20-pixel stripes then show as blue from 0 to 10, white from 10 to 30 and red from 30
        // to 40, and the samples at 20, 3 and 36 hit one each.
        QCOMPARE(image.pixelColor(20, 20), QColor(255, 255, 255));
        QVERIFY(image.pixelColor(3, 20).blue() > 150);
        QVERIFY(image.pixelColor(36, 20).red() > 200);
        QVERIFY(image.pixelColor(20, 3).alpha() == 255); // no letterbox above
    }
};

FEXLO_TEST(MakerFooterTest)
FEXLO_TEST(NativeLanguagePickerTest)
#include "MakerFooterAndPickerTest.moc"
